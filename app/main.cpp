#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ostven"));
    MainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    return app.exec();
}
