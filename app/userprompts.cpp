/*
 * Each prompt calls its handler when one is set, and otherwise opens the toolkit's own dialog. The
 * handlers are file-scope std::function values shared by the whole process. A setter installs one,
 * and it answers every later call until resetHandlers clears all six.
 */
#include "userprompts.h"

#include "visibletext.h"

#include <QFileDialog>
#include <QInputDialog>

namespace UserPrompts {
namespace {

FileNameHandler openHandler;
FileNameHandler saveHandler;
MessageHandler messageHandler;
QuestionHandler questionHandler;
ExecHandler execHandler;
TextHandler textHandler;

} // namespace

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (openHandler)
        return openHandler(parent, caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (saveHandler)
        return saveHandler(parent, caption, dir, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

void message(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &_text)
{
    // Messages quote names and the system's words: plain text, controls shown, never markup.
    const QString text = visibleLines(_text);
    if (messageHandler) {
        messageHandler(parent, icon, title, text);
        return;
    }
    // Icons other than Warning and Critical show as Information.
    QMessageBox box(icon == QMessageBox::Warning || icon == QMessageBox::Critical ? icon : QMessageBox::Information,
                    title, text, QMessageBox::Ok, parent);
    // Plain text, so a name with angle brackets is shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool question(QWidget *parent, const QString &title, const QString &text)
{
    if (questionHandler)
        return questionHandler(parent, title, text);
    // No is the default button, so pressing Enter declines.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

int exec(QDialog *dialog)
{
    if (execHandler)
        return execHandler(dialog);
    // The return value is the dialog's result code, as compared with QDialog::Accepted by the
    // callers.
    return dialog->exec();
}

bool text(QWidget *parent, const QString &title, const QString &label, QString &text)
{
    if (textHandler)
        return textHandler(parent, title, label, text);
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    // Cancel leaves the proposal in text untouched.
    if (ok)
        text = answer;
    return ok;
}

void setOpenFileHandler(FileNameHandler handler) { openHandler = std::move(handler); }
void setSaveFileHandler(FileNameHandler handler) { saveHandler = std::move(handler); }
void setMessageHandler(MessageHandler handler) { messageHandler = std::move(handler); }
void setQuestionHandler(QuestionHandler handler) { questionHandler = std::move(handler); }
void setExecHandler(ExecHandler handler) { execHandler = std::move(handler); }
void setTextHandler(TextHandler handler) { textHandler = std::move(handler); }

void resetHandlers()
{
    // Assigning null empties each std::function, so every prompt falls back to its dialog again.
    openHandler = nullptr;
    saveHandler = nullptr;
    messageHandler = nullptr;
    questionHandler = nullptr;
    execHandler = nullptr;
    textHandler = nullptr;
}

} // namespace UserPrompts
