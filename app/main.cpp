#include "commandline.h"
#include "filenamecodec.h"
#include "mainwindow.h"
#include "visibletext.h"

#include <QApplication>
#include <cstdio>

namespace {

// The window's diagnostics name files; a name's control characters must not reach the terminal.
void visibleMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = visibleText(qFormatLogMessage(type, context, message)).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(visibleMessageHandler);
    // Asking for the usage needs no display, so it is answered before the application exists.
    if (argc >= 2 && asksForHelp(QString::fromLocal8Bit(argv[1]))) {
        writeUsage();
        return 0;
    }
    QApplication app(argc, argv);
    useLosslessFileNames();
    QCoreApplication::setOrganizationName(QStringLiteral("Ostven"));
    MainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    return app.exec();
}
