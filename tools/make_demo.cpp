// Writes the demo set into the folder given as the only argument.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("demo");
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/demo.sgn"));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QByteArray(48000 * 4, '\0'));
    return 0;
}
