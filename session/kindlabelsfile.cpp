/*
 * Reads a file of labels for burst kinds. readKindLabels checks that the path is a regular file
 * within maxKindLabelsBytes, reads at most one byte past that limit, and passes the bytes to
 * parseKindLabels, which maps each kind number to its label line by line. On any failure the
 * caller's map is left unchanged, and the reason (path first, then line) goes to reason when it is
 * given.
 */
#include "kindlabelsfile.h"

#include "burstlabels.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

// Lets each error path be one return that also fills the optional reason.
bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

// A CSV field: as it is, or unquoted with its doubled quotes made single. False for a quoted
// field that does not close where the line ends.
bool unquote(const QString &field, QString &text)
{
    if (!field.startsWith(QLatin1Char('"'))) {
        text = field;
        return true;
    }
    if (field.size() < 2 || !field.endsWith(QLatin1Char('"')))
        return false;
    const QString inner = field.mid(1, field.size() - 2);
    // Every quote inside must be followed by a second one: a""b passes (the pair is skipped by
    // ++i), a"b fails.
    for (int i = 0; i < inner.size(); ++i)
        if (inner[i] == QLatin1Char('"') && (i + 1 >= inner.size() || inner[++i] != QLatin1Char('"')))
            return false;
    text = inner;
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return true;
}

} // namespace

bool parseKindLabels(const QByteArray &content, QMap<int, QString> &labels, QString *reason)
{
    QMap<int, QString> read;
    // Splits on '\n' only; a CRLF line's '\r' is chopped below.
    const QList<QByteArray> lines = content.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = QString::fromUtf8(lines[n]);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Line numbers count from 1 and include skipped blank and comment lines.
        const auto lineFails = [&](const QString &why) { return fail(reason, QStringLiteral("line %1: %2").arg(n + 1).arg(why)); };
        const int comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            return lineFails(QStringLiteral("no comma between kind and label"));
        bool isNumber = false;
        const int kind = line.left(comma).trimmed().toInt(&isNumber);
        if (!isNumber || kind < 1)
            return lineFails(QStringLiteral("\"%1\" is no kind (a whole number from 1)").arg(line.left(comma).left(40)));
        QString label;
        if (!unquote(line.mid(comma + 1).trimmed(), label))
            return lineFails(QStringLiteral("the quoted label does not close"));
        const QString refusal = labelRefusal(label);
        if (!refusal.isEmpty())
            return lineFails(refusal);
        // insert overwrites, so a repeated kind keeps its last label; the label is checked
        // untrimmed but stored trimmed.
        read.insert(kind, label.trimmed());
    }
    // Assigned only after every line passes, so a failure part way leaves labels as it was.
    labels = read;
    return true;
}

bool readKindLabels(const QString &path, QMap<int, QString> &labels, QString *reason)
{
    QString why;
    if (!isRegularFile(path, &why))
        return fail(reason, QStringLiteral("%1: %2").arg(path, why));
    if (QFileInfo(path).size() > maxKindLabelsBytes)
        return fail(reason, QStringLiteral("%1: larger than %2 bytes; not a file of labels").arg(path).arg(maxKindLabelsBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("%1: %2").arg(path, file.errorString()));
    // Read no more than the limit, however the file grew since it was looked at.
    const QByteArray content = file.read(maxKindLabelsBytes + 1);
    // Reading one byte past the limit shows whether the file grew after the size check: 1048577
    // bytes read means too large.
    if (content.size() > maxKindLabelsBytes)
        return fail(reason, QStringLiteral("%1: larger than %2 bytes; not a file of labels").arg(path).arg(maxKindLabelsBytes));
    if (!parseKindLabels(content, labels, &why))
        return fail(reason, QStringLiteral("%1: %2").arg(path, why));
    return true;
}
