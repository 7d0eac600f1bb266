/*
 * Builds a QMouseEvent on the stack and delivers it at once through QCoreApplication::sendEvent,
 * so the widget's handler has already run when the call returns. move, press and release all pass
 * through sendMouse, which maps the local position to global coordinates; press reports its button
 * as the only one held, and release reports none held and no modifiers.
 */
#pragma once

// Pointer events with modifiers on moves, which QTest's own mouse functions cannot send.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

inline void sendMouse(QWidget *widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

inline void move(QWidget *widget, QPoint position, Qt::MouseButtons buttons = Qt::NoButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseMove, position, Qt::NoButton, buttons, modifiers);
}

inline void press(QWidget *widget, QPoint position, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonPress, position, button, button, modifiers);
}

inline void release(QWidget *widget, QPoint position, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonRelease, position, button, Qt::NoButton, Qt::NoModifier);
}
