#pragma once

#include <QString>

// One JSON object on one line, its keys in the order they are added (which the output promises
// and QJsonObject would not keep).
class JsonLine
{
public:
    void add(const QString &key, const QString &value);
    void add(const QString &key, qint64 value);
    void add(const QString &key, double value);
    void addNull(const QString &key);
    void addRaw(const QString &key, const QString &json);
    QString text() const { return QStringLiteral("{") + body + QStringLiteral("}"); }

private:
    void addKey(const QString &key);
    QString body;
};
