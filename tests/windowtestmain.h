#pragma once

// A test main for tests that build a MainWindow. The window reads the program's own command
// line, and a test runner's arguments (test function names, -v2, ...) would look like a
// missing recording to it and end the process with the usage text. So the application
// object sees only the program name; QtTest still gets every argument.
#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#define TARVIX_WINDOW_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        int appArgc = 1;                                                                           \
        QApplication app(appArgc, argv);                                                           \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
