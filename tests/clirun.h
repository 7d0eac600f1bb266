#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QVector>
#include <QtTest/QtTest>

// tarvix-cli run as a process, the way a shell runs it.
struct Run
{
    int status = -1;  // -1 when it crashed or did not finish
    QByteArray out;
    QByteArray err;
};

inline Run runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(TARVIX_CLI), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// One JSON object per non-empty line of the output.
inline QVector<QJsonObject> jsonLines(const QByteArray &out)
{
    QVector<QJsonObject> lines;
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    return lines;
}

// The status, and a failure's message: one line on stderr that starts with `start` and holds
// `holds`; with `start` empty, nothing on stderr at all.
inline void verifyStatusAndMessage(const Run &run, int status, const QString &start, const QString &holds = QString())
{
    QCOMPARE(run.status, status);
    const QString err = QString::fromLocal8Bit(run.err);
    if (start.isEmpty()) {
        QVERIFY2(err.isEmpty(), qPrintable(err));
        return;
    }
    QVERIFY2(err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1, qPrintable(err));
    QVERIFY2(err.startsWith(start), qPrintable(err));
    QVERIFY2(err.contains(holds), qPrintable(err));
}
