#pragma once

#include "userprompts.h"

#include <QMessageBox>
#include <QString>
#include <QVector>

#include <memory>

// One message box the window asked to show.
struct ShownBox
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Records every message box the window shows instead of opening it, for as long as it lives.
struct MessageBoxLog
{
    std::shared_ptr<QVector<ShownBox>> shown = std::make_shared<QVector<ShownBox>>();
    MessageBoxLog()
    {
        auto log = shown;
        UserPrompts::setMessageHandler([log](QWidget *, QMessageBox::Icon icon, const QString &title,
                                             const QString &text) { log->append({icon, title, text}); });
    }
    ~MessageBoxLog() { UserPrompts::resetHandlers(); }
};
