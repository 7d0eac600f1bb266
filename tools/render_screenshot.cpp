// Renders the main window on the demo recording into a PNG for the README:
// tarvix_screenshot <demo folder> <output.png>
// Runs under the offscreen platform; answers the window's questions itself.
#include "mainwindow.h"
#include "userprompts.h"

#include <QApplication>
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s <demo folder> <output.png>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);

    // The window reads its command line from the application's arguments.
    QByteArray program(argv[0]);
    QByteArray recording = (folder + QStringLiteral("/demo.sgn")).toLocal8Bit();
    QByteArray option("-r");
    QByteArray rate("48000");
    char *arguments[] = {program.data(), recording.data(), option.data(), rate.data(), nullptr};
    int count = 4;
    QApplication app(count, arguments);
    QStandardPaths::setTestModeEnabled(true);  // leave the user's settings alone
    QCoreApplication::setOrganizationName(QStringLiteral("Ostven"));

    UserPrompts::setMessageHandler([](QWidget *, QMessageBox::Icon, const QString &, const QString &) {});
    UserPrompts::setOpenFileHandler([folder](QWidget *, const QString &, const QString &, const QString &) {
        return folder + QStringLiteral("/preamble.pre");
    });

    // A first start: no stored window state, so the window lays out its docks itself, at the
    // form's size, as a new user sees it.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                  QStringLiteral("/Tarvix.ini"));
    MainWindow window;
    window.show();
    QApplication::processEvents();

    const Ui_MainWindow &ui = window.form();
    // What an engineer would set up first: levels in dB, the whole band across the width.
    for (QAction *action : ui.sonogramWidget->menu()->actions())
        if (action->text() == QStringLiteral("Log") || action->text() == QStringLiteral("Gamma"))
            action->trigger();
    ui.actionZoom->trigger();
    QApplication::processEvents();
    ui.actionPreamble->trigger();
    ui.actionPos->trigger();
    ui.actionTest->trigger();
    QApplication::processEvents();

    if (!window.grab().save(output)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
