// Preamble files: 16-bit little-endian I/Q without scaling, trailing bytes ignored.
#include "preamblefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPreambleFile : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void readFile();
};

using FloatList = QList<float>;
// Lets the QTest data columns carry a QList<float>.
Q_DECLARE_METATYPE(FloatList)

void TestPreambleFile::bytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FloatList>("parts");  // re, im, re, im, ...

    QTest::newRow("empty") << QByteArray() << FloatList{};
    // One sample takes four bytes, two 16-bit parts, so three bytes give none.
    QTest::newRow("three bytes are no sample") << QByteArray("\x01\x00\x02", 3) << FloatList{};
    // Six bytes make one sample; the two left over are dropped.
    QTest::newRow("one sample, two trailing bytes")
        << QByteArray("\x01\x00\xff\xff\x07\x07", 6) << FloatList{1.0f, -1.0f};
    QTest::newRow("extremes, little-endian")
        << QByteArray("\x00\x80\xff\x7f\x34\x12\xcc\xed", 8) << FloatList{-32768.0f, 32767.0f, 4660.0f, -4660.0f};
}

void TestPreambleFile::bytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FloatList, parts);
    const SampleBlock preamble = preambleFromBytes(bytes);
    // Each sample holds two entries of the list, so the count is half its length.
    QCOMPARE(preamble.size(), parts.size() / 2);
    for (int k = 0; k < preamble.size(); ++k) {
        QCOMPARE(preamble.at(k).re, parts.at(2 * k));
        QCOMPARE(preamble.at(k).im, parts.at(2 * k + 1));
    }
}

void TestPreambleFile::readFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.pre"));
    SampleBlock preamble{{9.0f, 9.0f}};
    // A missing file gives false and leaves the block as it was.
    QVERIFY(!readPreambleFile(path, preamble));
    QCOMPARE(preamble.size(), 1);

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Five bytes: one whole sample followed by a single extra byte.
    file.write(QByteArray("\x02\x00\x03\x00\x04", 5));
    file.close();
    // A successful read replaces the old content instead of adding to it.
    QVERIFY(readPreambleFile(path, preamble));
    QCOMPARE(preamble.size(), 1);
    QCOMPARE(preamble.at(0).re, 2.0f);
    QCOMPARE(preamble.at(0).im, 3.0f);

    QVERIFY(!readPreambleFile(dir.path(), preamble));  // a folder is no file
}

// Runs without a GUI application, since only bytes and files are tested.
QTEST_GUILESS_MAIN(TestPreambleFile)
#include "test_preamble_file.moc"
