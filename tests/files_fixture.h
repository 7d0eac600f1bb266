#pragma once

// Shared by the tests of opening, reading, stepping and saving recordings: real files in a
// temporary folder, the real main window, and answers for its modal questions.

#include "drawformatasdialog.h"
#include "recording.h"
#include "mainwindow.h"
#include "userprompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>
#include <memory>

namespace filesfixture {

inline QByteArray int16Samples(std::initializer_list<int> components)
{
    QByteArray bytes(int(components.size()) * 2, '\0');
    int i = 0;
    for (int c : components)
        qToLittleEndian<qint16>(qint16(c), bytes.data() + 2 * i++);
    return bytes;
}

inline QByteArray floatSamples(std::initializer_list<quint32> bitPatterns)
{
    QByteArray bytes(int(bitPatterns.size()) * 4, '\0');
    int i = 0;
    for (quint32 bits : bitPatterns)
        qToLittleEndian<quint32>(bits, bytes.data() + 4 * i++);
    return bytes;
}

inline quint32 bitsOf(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// 16-bit samples whose I is the sample's index and whose Q is its negative, so any sample read
// back tells where in the file it came from.
inline QByteArray rampFile16(int samples)
{
    QByteArray bytes(samples * 4, '\0');
    for (int k = 0; k < samples; ++k) {
        qToLittleEndian<qint16>(qint16(k), bytes.data() + 4 * k);
        qToLittleEndian<qint16>(qint16(-k), bytes.data() + 4 * k + 2);
    }
    return bytes;
}

// Answers the raw format dialog as a user would: types the rate, picks the resolution, presses OK.
struct FormatDialogAnswer
{
    int rate = 8000;
    int resolution = 16;
    bool accept = true;
    int timesAsked = 0;
    int rateShownWhenAsked = -1;
};

inline void answerFormatDialog(const std::shared_ptr<FormatDialogAnswer> &answer)
{
    UserPrompts::setExecHandler([answer](QDialog *dialog) {
        auto *format = qobject_cast<DRAWFormatAsDialog *>(dialog);
        if (!format)
            qFatal("unexpected dialog");
        ++answer->timesAsked;
        answer->rateShownWhenAsked = format->sampleRate();
        if (!answer->accept)
            return int(QDialog::Rejected);
        format->setSampleRate(answer->rate);
        auto *combo = format->findChild<QComboBox *>(QStringLiteral("resolutionComboBox"));
        combo->setCurrentIndex(answer->resolution == 8 ? 0 : answer->resolution == 32 ? 2
                               : answer->resolution == ResolutionU8 ? 3 : 1);
        return int(QDialog::Accepted);
    });
}

inline std::unique_ptr<MainWindow> makeWindow()
{
    QStandardPaths::setTestModeEnabled(true);
    return std::make_unique<MainWindow>();
}

// A window that has opened path after answering the format question with this resolution.
inline std::unique_ptr<MainWindow> openAtResolution(const QString &path, int resolution)
{
    auto answer = std::make_shared<FormatDialogAnswer>();
    answer->resolution = resolution;
    answerFormatDialog(answer);
    auto w = makeWindow();
    w->openSignalFile(path, 0);
    return w;
}

// A shown, active window, so that its shortcuts and focus behave as for a user.
inline std::unique_ptr<MainWindow> makeActiveWindow()
{
    auto w = makeWindow();
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("the window did not become active");
    return w;
}

inline void setBlockFields(MainWindow &w, qint64 start, qint64 size)
{
    w.form().numBlockLineEdit->setText(QString::number(start));
    w.form().sizeBlockLineEdit->setText(QString::number(size));
}

inline void pressEnter(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

// Collects debug messages so that a test can ask whether one naming a failure was written.
class MessageLog
{
public:
    MessageLog() { current() = this; previous = qInstallMessageHandler(&MessageLog::handler); }
    ~MessageLog() { qInstallMessageHandler(previous); current() = nullptr; }
    bool contains(const QString &text) const
    {
        for (const QString &m : messages)
            if (m.contains(text))
                return true;
        return false;
    }
    QStringList messages;

private:
    static MessageLog *&current()
    {
        static MessageLog *log = nullptr;
        return log;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        if (current())
            current()->messages << msg;
    }
    QtMessageHandler previous = nullptr;
};

} // namespace filesfixture
