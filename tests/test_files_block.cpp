// The block reader in the window: conversion of each resolution, the failures that must leave the
// previous block in place, and recordings larger than 4 GiB. Runs past the file's ends are read
// by the Session alone (test_session).

#include "blockfile.h"
#include "files_fixture.h"
#include "windowtestmain.h"
#include "rawsamples.h"

#include <QCheckBox>
#include <QFileInfo>
#include <cmath>

using namespace filesfixture;

// Tests that drive the window through the files fixture. Each writes raw bytes to a temporary
// file, opens or reads it, and compares the resulting block bit for bit, so signed zeros, the NaN
// replacement and exact integer conversion are all pinned down.
class TestFilesBlock : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function; the reset drops handlers whose lambdas capture
    // locals of the finished test.
    void cleanup() { UserPrompts::resetHandlers(); }

    void everyIntegerValueConvertsByValue();
    void conversionPerResolution_data();
    void conversionPerResolution();
    void longRunsMatchAPlainDecode_data();
    void longRunsMatchAPlainDecode();
    void missingFileKeepsThePreviousBlock();
    void unallocatableBlockKeepsThePreviousBlock();
    void steppingDoesNotDisturbACopyOfTheBlock();
    void invOnAndOffGivesBackTheBlock();
    void centreFrequencyShift_data();
    void centreFrequencyShift();
    void sparseFileBeyond4GiB();
};

void TestFilesBlock::everyIntegerValueConvertsByValue()
{
    // All 65536 16-bit values and all 256 8-bit values, as I and as Q (swapped order in Q).
    QByteArray raw16(65536 * 4, '\0');
    for (int v = 0; v < 65536; ++v) {
        qToLittleEndian<qint16>(qint16(v - 32768), raw16.data() + 4 * v);
        qToLittleEndian<qint16>(qint16(32767 - v), raw16.data() + 4 * v + 2);
    }
    QVector<Complex32f> out(65536);
    // The arguments are the raw bytes, the sample count, the resolution, the inversion flag and
    // the output.
    convertRawSamples(raw16.constData(), 65536, 16, false, out.data());
    for (int v = 0; v < 65536; ++v) {
        QCOMPARE(out[v].re, float(v - 32768));
        QCOMPARE(out[v].im, float(32767 - v));
    }
    convertRawSamples(raw16.constData(), 65536, 16, true, out.data());
    for (int v = 0; v < 65536; ++v)
        QCOMPARE(out[v].im, -float(32767 - v));

    QByteArray raw8(256 * 2, '\0');
    for (int v = 0; v < 256; ++v) {
        raw8[2 * v] = char(v);
        raw8[2 * v + 1] = char(255 - v);
    }
    convertRawSamples(raw8.constData(), 256, 8, false, out.data());
    for (int v = 0; v < 256; ++v) {
        // Signed bytes: 0x80 to 0xff read as −128 to −1.
        QCOMPARE(out[v].re, float(qint8(v)));
        QCOMPARE(out[v].im, float(qint8(255 - v)));
    }

    // Unsigned bytes sit around 127.5: 0 is -127.5, 255 is +127.5, and no value lands on 0.
    for (bool inverted : {false, true}) {
        // ResolutionU8 is passed in place of the bit count and reads the same bytes as unsigned.
        convertRawSamples(raw8.constData(), 256, ResolutionU8, inverted, out.data());
        for (int v = 0; v < 256; ++v) {
            // v − 127.5: 127 gives −0.5 and 128 gives +0.5.
            QCOMPARE(out[v].re, float(double(v) - 127.5));
            QCOMPARE(out[v].im, float((inverted ? -1.0 : 1.0) * (double(255 - v) - 127.5)));
        }
    }
}

void TestFilesBlock::conversionPerResolution_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QVector<quint32>>("expectedBits");  // re, im of each sample

    const QVector<quint32> hand16{bitsOf(1000.0f), bitsOf(-2000.0f), bitsOf(-32768.0f), bitsOf(32767.0f)};
    QTest::newRow("16 bit") << 16 << int16Samples({1000, -2000, -32768, 32767}) << false << hand16;
    QTest::newRow("16 bit inv") << 16 << int16Samples({1000, -2000, -32768, 32767}) << true
                                << QVector<quint32>{bitsOf(1000.0f), bitsOf(2000.0f), bitsOf(-32768.0f),
                                                    bitsOf(-32767.0f)};
    // 0x80, 0x7f, 0x00 and 0xff read as −128, 127, 0 and −1.
    QTest::newRow("8 bit") << 8 << QByteArray("\x80\x7f\x00\xff", 4) << false
                           << QVector<quint32>{bitsOf(-128.0f), bitsOf(127.0f), bitsOf(0.0f), bitsOf(-1.0f)};
    // Inversion flips the sign bit, so a zero Q becomes -0.
    QTest::newRow("8 bit inv") << 8 << QByteArray("\x80\x7f\x00\x00", 4) << true
                               << QVector<quint32>{bitsOf(-128.0f), bitsOf(-127.0f), bitsOf(0.0f), 0x80000000u};
    // Signalling and quiet NaNs with payloads and infinities count as no signal: 0 (an inverted
    // zero Q is -0, as for integers); a denormal, a huge value and the rest bit for bit.
    const QByteArray specials = floatSamples({0x7fa00001u, 0xffc12345u, 0x7f800000u, 0xff800000u, 0x00000001u,
                                              bitsOf(-0.5f), bitsOf(3.4e38f), bitsOf(-1e-30f)});
    // The sample pairs are (signalling NaN, quiet NaN), (+Inf, −Inf), (denormal, −0.5) and
    // (3.4e38, −1e-30).
    QTest::newRow("32 bit") << 32 << specials << false
                            << QVector<quint32>{0u, 0u, 0u, 0u, 0x00000001u, bitsOf(-0.5f), bitsOf(3.4e38f),
                                                bitsOf(-1e-30f)};
    QTest::newRow("32 bit inv") << 32 << specials << true
                                << QVector<quint32>{0u, 0x80000000u, 0u, 0x80000000u, 0x00000001u, bitsOf(0.5f),
                                                    bitsOf(3.4e38f), bitsOf(1e-30f)};
    // Trailing bytes that do not make a whole sample are not a sample.
    QTest::newRow("16 bit partial tail") << 16 << int16Samples({5, 6}) + QByteArray("\x01\x02\x03", 3) << false
                                         << QVector<quint32>{bitsOf(5.0f), bitsOf(6.0f)};
    // Three bytes hold one 2-byte sample; the third byte is dropped.
    QTest::newRow("8 bit partial tail") << 8 << QByteArray("\x01\x02\x03", 3) << false
                                        << QVector<quint32>{bitsOf(1.0f), bitsOf(2.0f)};
    // Unsigned bytes: 0x00 → −127.5, 0xff → 127.5, 0x7f → −0.5 and 0x80 → 0.5.
    QTest::newRow("8 bit unsigned") << ResolutionU8 << QByteArray("\x00\xff\x7f\x80", 4) << false
                                    << QVector<quint32>{bitsOf(-127.5f), bitsOf(127.5f), bitsOf(-0.5f),
                                                        bitsOf(0.5f)};
    // With inversion only the Q values flip: 127.5 and 0.5 become −127.5 and −0.5.
    QTest::newRow("8 bit unsigned inv") << ResolutionU8 << QByteArray("\x00\xff\x7f\x80", 4) << true
                                        << QVector<quint32>{bitsOf(-127.5f), bitsOf(-127.5f), bitsOf(-0.5f),
                                                            bitsOf(-0.5f)};
    // Bytes 1 and 2 give 1 − 127.5 and 2 − 127.5; the third byte is not a sample.
    QTest::newRow("8 bit unsigned partial tail") << ResolutionU8 << QByteArray("\x01\x02\x03", 3) << false
                                                 << QVector<quint32>{bitsOf(-126.5f), bitsOf(-125.5f)};
}

void TestFilesBlock::conversionPerResolution()
{
    QFETCH(int, resolution);
    QFETCH(QByteArray, file);
    QFETCH(bool, inverted);
    QFETCH(QVector<quint32>, expectedBits);

    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.raw"), file);
    auto w = openAtResolution(path, resolution);
    // Inversion is switched on through the checkbox after opening, as a user would, so the block
    // checked below is the one shown after the click.
    if (inverted)
        QTest::mouseClick(w->form().checkBoxInv, Qt::LeftButton);
    QCOMPARE(w->form().checkBoxInv->isChecked(), inverted);

    const SampleBlock &block = w->currentBlock();
    // There are two expected words per sample; trailing bytes do not add to the count.
    QCOMPARE(w->currentSampleCount(), qint64(expectedBits.size() / 2));
    QCOMPARE(block.size(), expectedBits.size() / 2);
    for (int i = 0; i < block.size(); ++i) {
        QCOMPARE(bitsOf(block[i].re), expectedBits[2 * i]);
        QCOMPARE(bitsOf(block[i].im), expectedBits[2 * i + 1]);
    }
}

void TestFilesBlock::longRunsMatchAPlainDecode_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("samples");
    // Covers every resolution, plain and inverted, at 100003 samples.
    for (int resolution : {8, 16, 32, ResolutionU8})
        for (bool inverted : {false, true})
            QTest::addRow("%d%s", resolution, inverted ? " inv" : "") << resolution << inverted << 100003;
    // Blocks of 2^22 samples and more are written past the cache, another way to the same values.
    const int big = (1 << 22) + 3;
    QTest::addRow("8 inv, big block") << 8 << true << big;
    QTest::addRow("16, big block") << 16 << false << big;
    QTest::addRow("32 inv, big block") << 32 << true << big;
    QTest::addRow("unsigned 8, big block") << int(ResolutionU8) << false << big;
}

// Long enough for the reader's slices, vector groups and leftovers all to take part; the expected
// values come from decoding the bytes one at a time here.
void TestFilesBlock::longRunsMatchAPlainDecode()
{
    QFETCH(int, resolution);
    QFETCH(bool, inverted);
    QFETCH(int, samples);
    // Bytes per sample: 2 for signed and unsigned 8-bit, 4 for 16-bit and 8 for 32-bit.
    const int b = resolution == ResolutionU8 ? 2 : resolution / 4;
    QByteArray file(samples * b, '\0');
    quint32 seed = 99;
    // A fixed-seed linear congruential sequence, keeping the top byte of each state, so every run
    // writes the same bytes and any 32-bit pattern, NaN and Inf included, can occur.
    for (char &c : file)
        c = char((seed = seed * 1664525u + 1013904223u) >> 24);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.raw"), file);
    SampleBlock block;
    const qint64 first = 7;
    // Starting at 7, samples − 2 samples end at samples + 5, five past the file's end.
    const int count = samples - 7 + 5;  // runs 5 samples past the end
    // A read that runs past the end still reports Read and returns the full requested count.
    QCOMPARE(readBlockFile(path, resolution, first, count, inverted, block).status, BlockReadResult::Read);
    QCOMPARE(block.size(), count);

    const uchar *bytes = reinterpret_cast<const uchar *>(file.constData());
    auto component = [&](qint64 sample, int which) -> quint32 {
        const uchar *p = bytes + sample * b + which * (b / 2);
        if (resolution == 8)
            return bitsOf(float(qint8(p[0])));
        if (resolution == ResolutionU8)
            return bitsOf(float(int(p[0]) * 2 - 255) / 2.0f);
        if (resolution == 16)
            return bitsOf(float(qint16(quint16(p[0] | (p[1] << 8)))));
        const quint32 bits = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        // NaN and Inf (all exponent bits set; about one float in 256 of these bytes) read as 0.
        return (bits & 0x7f800000u) == 0x7f800000u ? 0u : bits;
    };
    for (int i = 0; i < count; ++i) {
        const qint64 k = first + i;
        // Past the end both parts are +0, and the inversion is not applied to them.
        const quint32 re = k < samples ? component(k, 0) : 0u;
        // Inversion flips the sign bit only, so a Q that read as 0 becomes −0.
        const quint32 im = k < samples ? component(k, 1) ^ (inverted ? 0x80000000u : 0u) : 0u;
        if (bitsOf(block[i].re) != re || bitsOf(block[i].im) != im)
            QFAIL(qPrintable(QStringLiteral("sample %1: %2 %3").arg(i).arg(block[i].re).arg(block[i].im)));
    }
}

void TestFilesBlock::missingFileKeepsThePreviousBlock()
{
    QTemporaryDir dir;
    // Per the checks below, sample k reads as (k, −k).
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(100));
    auto w = makeWindow();
    // The second argument is the sample rate, as in the centre-frequency test.
    w->openSignalFile(path, 8000);
    w->readBlock(20, 10);
    // Copied by value before the failure, for the byte comparison at the end.
    const SampleBlock before = w->currentBlock();

    // Deleting the file after it was opened makes the next read fail when it opens the file.
    QVERIFY(QFile::remove(path));
    QStringList boxes;
    // Collects the text of each message box instead of showing a dialog.
    UserPrompts::setMessageHandler([&](QWidget *, QMessageBox::Icon, const QString &, const QString &text) { boxes << text; });
    // This also makes the test require that debug line to be emitted.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Error open file ") + path));
    w->readBlock(50, 30);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.at(0).contains(path), qPrintable(boxes.at(0)));

    // The failed read changes nothing: the start, the size and every byte are those of the earlier
    // block.
    QCOMPARE(w->currentFirstSample(), qint64(20));
    QCOMPARE(w->currentBlock().size(), 10);
    QCOMPARE(w->currentBlock().at(0).re, 20.0f);
    QCOMPARE(std::memcmp(before.constData(), w->currentBlock().constData(), 10 * sizeof(Complex32f)), 0);
}

void TestFilesBlock::unallocatableBlockKeepsThePreviousBlock()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(100));
    auto w = makeWindow();
    w->openSignalFile(path, 8000);
    w->readBlock(30, 40);

    {
        // The size field accepts 999,999,999 samples: 8 GB of block.
        MessageLog log;
        QStringList boxes;
        UserPrompts::setMessageHandler([&](QWidget *, QMessageBox::Icon, const QString &, const QString &text) { boxes << text; });
        w->readBlock(5, 999999999);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.at(0).contains(QStringLiteral("999999999")), qPrintable(boxes.at(0)));
        // The fields show the block that is still shown.
        QCOMPARE(w->form().numBlockLineEdit->text(), QStringLiteral("30"));
        QCOMPARE(w->form().sizeBlockLineEdit->text(), QStringLiteral("40"));
        // The log line names the same count as the message box.
        QVERIFY2(log.contains(QStringLiteral("Error allocate block of 999999999 samples")), qPrintable(log.messages.join('|')));
    }
    QCOMPARE(w->currentFirstSample(), qint64(30));
    QCOMPARE(w->currentBlock().size(), 40);
    QCOMPARE(w->currentBlock().at(0).re, 30.0f);
    // Sample 69, the last in the block, has Q −69.
    QCOMPARE(w->currentBlock().at(39).im, -69.0f);

    // Storage is only refused where the vector cannot count it, not before.
    SampleBlock probe;
    QString reason;
    // One past maxBlockSamples() is refused with a reason, and the vector is left empty.
    QVERIFY(!prepareBlockStorage(probe, maxBlockSamples() + 1, &reason));
    QVERIFY(!reason.isEmpty());
    QVERIFY(probe.isEmpty());
    // A small request succeeds and sizes the vector.
    QVERIFY(prepareBlockStorage(probe, 1000, &reason));
    QCOMPARE(probe.size(), 1000);
}

void TestFilesBlock::steppingDoesNotDisturbACopyOfTheBlock()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(1000));
    auto w = makeWindow();
    // Set before opening, so the opening read takes 200 samples from sample 0.
    setBlockFields(*w, 0, 200);
    w->openSignalFile(path, 8000);
    // The copy shares storage with the window's block through Qt's implicit sharing; the checks
    // show the next read does not write into that shared data.
    const SampleBlock copy = w->currentBlock();

    // Next steps by the block size, 200.
    w->form().nextBlockToolButton->click();

    QCOMPARE(w->currentBlock().at(0).re, 200.0f);
    QCOMPARE(copy.size(), 200);
    for (int i = 0; i < 200; ++i)
        QCOMPARE(copy[i].re, float(i));
}

void TestFilesBlock::invOnAndOffGivesBackTheBlock()
{
    QTemporaryDir dir;
    QByteArray file;
    // The values spread over the whole 16-bit range, offset into −32768..32767.
    for (int k = 0; k < 500; ++k)
        file += int16Samples({(k * 7919) % 65536 - 32768, (k * 104729) % 65536 - 32768});
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), file);
    auto w = makeWindow();
    w->openSignalFile(path, 8000);
    // Read without inversion and kept for both comparisons.
    const SampleBlock plain = w->currentBlock();
    QCOMPARE(plain.size(), 500);

    QTest::mouseClick(w->form().checkBoxInv, Qt::LeftButton);
    QVERIFY(w->form().checkBoxInv->isChecked());
    const SampleBlock &inv = w->currentBlock();
    for (int i = 0; i < 500; ++i) {
        QCOMPARE(bitsOf(inv[i].re), bitsOf(plain[i].re));
        // Only Q's sign bit changes, zeros included.
        QCOMPARE(bitsOf(inv[i].im), bitsOf(plain[i].im) ^ 0x80000000u);
    }

    QTest::mouseClick(w->form().checkBoxInv, Qt::LeftButton);
    QVERIFY(!w->form().checkBoxInv->isChecked());
    QCOMPARE(w->currentBlock().size(), 500);
    // Switching back restores the original bytes exactly.
    QCOMPARE(std::memcmp(plain.constData(), w->currentBlock().constData(), 500 * sizeof(Complex32f)), 0);
}

void TestFilesBlock::centreFrequencyShift_data()
{
    QTest::addColumn<double>("centre");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("0 Hz") << 0.0 << false;
    QTest::newRow("quarter of the rate") << 2000.0 << false;
    QTest::newRow("minus a quarter") << -2000.0 << false;
    QTest::newRow("quarter, inverted") << 2000.0 << true;
    // Offsets that are not a quarter of the rate exercise the general rotation, not just quarter
    // turns.
    QTest::newRow("1234.5 Hz") << 1234.5 << false;
    QTest::newRow("-777 Hz, inverted") << -777.0 << true;
}

// Sample k is multiplied by e^(-2 pi i f k), f = centre / rate, after the inversion; the reference
// is computed here in double precision from the file's values.
void TestFilesBlock::centreFrequencyShift()
{
    QFETCH(double, centre);
    QFETCH(bool, inverted);
    const int rate = 8000;
    QByteArray file;
    for (int k = 0; k < 1000; ++k)
        file += int16Samples({(k * 37) % 2001 - 1000, (k * 91) % 1801 - 900});
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), file);
    auto w = makeWindow();
    w->openSignalFile(path, rate);
    // Taken before any inversion or shift, as the reference input.
    const SampleBlock plain = w->currentBlock();
    if (inverted)
        QTest::mouseClick(w->form().checkBoxInv, Qt::LeftButton);
    // Setting the spin box alone changes the shown block; no read is called here.
    w->form().spinBoxCFreq->setValue(centre);

    const SampleBlock &shifted = w->currentBlock();
    QCOMPARE(shifted.size(), 1000);
    // No shift and no inversion must give the same bytes, not merely close values.
    if (centre == 0.0 && !inverted) {
        QCOMPARE(std::memcmp(plain.constData(), shifted.constData(), 1000 * sizeof(Complex32f)), 0);
        return;
    }
    // The division is done in float precision and then widened, e.g. 1234.5 / 8000 = 0.1543125
    // rounded to float.
    const double f = double(float(centre) / float(rate));
    for (int k = 0; k < 1000; ++k) {
        const double a = plain[k].re;
        const double b = inverted ? -double(plain[k].im) : double(plain[k].im);
        // fmod keeps f·k within one turn, so the double angle stays precise up to k = 999.
        const double angle = -2.0 * M_PI * std::fmod(f * k, 1.0);
        const double re = a * std::cos(angle) - b * std::sin(angle);
        const double im = a * std::sin(angle) + b * std::cos(angle);
        // An absolute tolerance of 0.02 on values of magnitude up to about 1345.
        if (std::abs(shifted[k].re - re) > 0.02 || std::abs(shifted[k].im - im) > 0.02)
            QFAIL(qPrintable(QStringLiteral("sample %1: (%2, %3), expected (%4, %5)")
                                 .arg(k).arg(shifted[k].re).arg(shifted[k].im).arg(re).arg(im)));
    }
    if (centre == 2000.0 && !inverted) {
        // A quarter of the rate multiplies by 1, -i, -1, i: sample 1 = (a + ib)(-i) = (b, -a).
        QCOMPARE(qRound(shifted[1].re), qRound(plain[1].im));
        QCOMPARE(qRound(shifted[1].im), qRound(-plain[1].re));
        QCOMPARE(qRound(shifted[2].re), qRound(-plain[2].re));
        QCOMPARE(qRound(shifted[3].im), qRound(plain[3].re));
    }
}

void TestFilesBlock::sparseFileBeyond4GiB()
{
    // 2^31 + 3000 samples of 16 bits: a little over 8 GiB, almost all of it a hole.
    const qint64 N = (qint64(1) << 31) + 3000;
    // The marked sample lies past 2^31, beyond a signed 32-bit sample index.
    const qint64 marked = (qint64(1) << 31) + 10;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.sgn"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // At 4 bytes per 16-bit sample, N·4 bytes is more than 8 GiB.
        QVERIFY(f.resize(N * 4));
        QVERIFY(f.seek(marked * 4));
        // Two samples: (1234, −4321) and (77, 88).
        QCOMPARE(f.write(int16Samples({1234, -4321, 77, 88})), qint64(8));
        QVERIFY(f.seek((N - 1) * 4));
        // The last sample is (−5, 5).
        QCOMPARE(f.write(int16Samples({-5, 5})), qint64(4));
    }
    QCOMPARE(QFileInfo(path).size(), N * 4);

    auto w = makeWindow();
    setBlockFields(*w, 0, 1000);
    w->openSignalFile(path, 1000);
    // The count, 2147486648, does not fit in a signed 32-bit integer.
    QCOMPARE(w->currentSampleCount(), N);
    // 2147486648 samples at 1000 Hz are 24 days, 20:31:26.648 h: the clock shows the hours past the days.
    QCOMPARE(w->form().label_tsv->text(), QStringLiteral("20:31:26.648"));

    // Typing the start and pressing Enter jumps to the marked sample.
    w->form().numBlockLineEdit->setText(QString::number(marked));
    pressEnter(w->form().numBlockLineEdit);
    QCOMPARE(w->currentFirstSample(), marked);
    QCOMPARE(w->currentBlock().size(), 1000);
    QCOMPARE(w->currentBlock().at(0).re, 1234.0f);
    QCOMPARE(w->currentBlock().at(0).im, -4321.0f);
    QCOMPARE(w->currentBlock().at(1).re, 77.0f);

    w->form().nextBlockToolButton->click();
    // Next advances the start field by the block size.
    QCOMPARE(w->form().numBlockLineEdit->text(), QString::number(marked + 1000));
    QCOMPARE(w->currentFirstSample(), marked + 1000);

    // From here a whole block no longer follows: the last block ends with the file.
    w->form().nextBlockToolButton->click();
    // A start of marked + 2000 with 1000 samples would end 10 samples past N, so the block is
    // placed to end at N instead: start N − 1000.
    QCOMPARE(w->currentFirstSample(), N - 1000);
    // Sample N − 1 is the last one, (−5, 5).
    QCOMPARE(w->currentBlock().at(999).re, -5.0f);
    QCOMPARE(w->currentBlock().at(999).im, 5.0f);

    w->form().prevBlockToolButton->click();
    // Previous steps back one whole block from N − 1000.
    QCOMPARE(w->currentFirstSample(), N - 2000);

    // The size field lets a user ask for 999,999,999 samples of this file: refused, nothing lost.
    {
        MessageLog log;
        int boxes = 0;
        UserPrompts::setMessageHandler([&](QWidget *, QMessageBox::Icon, const QString &, const QString &) { ++boxes; });
        // This request goes through the size field and Enter rather than through readBlock.
        w->form().sizeBlockLineEdit->setText(QStringLiteral("999999999"));
        pressEnter(w->form().sizeBlockLineEdit);
        QVERIFY(log.contains(QStringLiteral("Error allocate block")));
        QCOMPARE(boxes, 1);
    }
    // Nothing changes: the start and size are those from before the request.
    QCOMPARE(w->currentFirstSample(), N - 2000);
    QCOMPARE(w->currentBlock().size(), 1000);
    // The fields went back to the block shown, so Next steps by what is shown.
    QCOMPARE(w->form().sizeBlockLineEdit->text(), QStringLiteral("1000"));
    QCOMPARE(w->form().numBlockLineEdit->text(), QString::number(N - 2000));
}

TARVIX_WINDOW_TEST_MAIN(TestFilesBlock)
#include "test_files_block.moc"
