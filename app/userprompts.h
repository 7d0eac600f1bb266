#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// The modal questions the main window asks. Tests replace the handlers to answer them
// without a human; the program uses the toolkit's dialogs.
namespace UserPrompts {

using FileNameHandler = std::function<QString(QWidget *parent, const QString &caption, const QString &dir,
                                              const QString &filter)>;
using MessageHandler = std::function<void(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                          const QString &text)>;
using QuestionHandler = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;
using ExecHandler = std::function<int(QDialog *dialog)>;
// Answers a line of text (text holds the proposal and takes the answer); false when cancelled.
using TextHandler = std::function<bool(QWidget *parent, const QString &title, const QString &label, QString &text)>;

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
// The dialog asks nothing about an existing file: whether it may be replaced is the caller's
// question, asked after the caller has looked at what the name is.
QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
void message(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);
// A Yes/No question, No by default; true when the answer is Yes.
bool question(QWidget *parent, const QString &title, const QString &text);
int exec(QDialog *dialog);
// A line of text, text proposed first; false (text unchanged) when the user cancels.
bool text(QWidget *parent, const QString &title, const QString &label, QString &text);

void setOpenFileHandler(FileNameHandler handler);
void setSaveFileHandler(FileNameHandler handler);
void setMessageHandler(MessageHandler handler);
void setQuestionHandler(QuestionHandler handler);
void setExecHandler(ExecHandler handler);
void setTextHandler(TextHandler handler);
void resetHandlers();

} // namespace UserPrompts
