// Links: tarvix_signal
// What the suffix and the name of a recording tell: the suffix table and the name rules, as
// tables of names and what must come of them.

#include "recording.h"
#include "recordingname.h"

#include <QTest>
#include <cmath>

// Each data function adds one row per case and its test function compares the results field by
// field. No row needs a file on disk: the tests look only at the name string passed to
// resolutionOfSuffix and nameHints.
class TestSignalNames : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a suffix with the resolution that resolutionOfSuffix must return. 0 marks a
    // suffix that tells nothing, including the empty one and near misses such as "cu16". Rows such
    // as "CU8", "S16" and "Complex" check that case is ignored.
    void suffixes_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("resolution");
        const struct {
            const char *suffix;
            int resolution;
        } rows[] = {{"cu8", ResolutionU8},    {"u8", ResolutionU8},      {"complex16u", ResolutionU8},
                    {"CU8", ResolutionU8},    {"cs8", ResolutionS8},     {"s8", ResolutionS8},
                    {"complex16s", ResolutionS8}, {"cs16", ResolutionS16}, {"S16", ResolutionS16},
                    {"complex32s", ResolutionS16}, {"cf32", ResolutionF32}, {"fc32", ResolutionF32},
                    {"cfile", ResolutionF32}, {"Complex", ResolutionF32}, {"sgn", 0},
                    {"pcm", 0},               {"raw", 0},                {"iq", 0},
                    {"", 0},                  {"cu16", 0},               {"wav", 0}};
        // The empty suffix gets the row name "(none)" so that a failure still names its row; its
        // data stays the empty string.
        for (const auto &row : rows)
            QTest::newRow(row.suffix[0] ? row.suffix : "(none)") << QString::fromLatin1(row.suffix) << row.resolution;
    }

    void suffixes()
    {
        QFETCH(QString, suffix);
        QFETCH(int, resolution);
        QCOMPARE(resolutionOfSuffix(suffix), resolution);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<double>("centre");  // NaN: none
        QTest::addColumn<int>("resolution");
        // NaN means "no centre". NaN never equals itself, so names() compares it through
        // std::isnan and never through QCOMPARE.
        const double none = std::nan("");
        // rtl_433
        QTest::newRow("rtl_433") << "g001_433.92M_250k.cu8" << qint64(250000) << 433.92e6 << 0;
        QTest::newRow("rtl_433 1024k") << "g005_868.3M_1024k.cu8" << qint64(1024000) << 868.3e6 << 0;
        QTest::newRow("rtl_433 in a folder") << "/data/caps.1/g002_315M_250k.cu8" << qint64(250000) << 315e6 << 0;
        // Both tokens end in M, so the smaller one, 1e6, must be read as the rate and 868.3e6 as
        // the centre.
        QTest::newRow("two M: the smaller is the rate") << "g003_868.3M_1M.cu8" << qint64(1000000) << 868.3e6 << 0;
        QTest::newRow("rate only") << "capture_250k.cs8" << qint64(250000) << none << 0;
        QTest::newRow("centre below 1 MHz is none") << "cap_0.5M_250k.cu8" << qint64(250000) << none << 0;
        // Two k tokens leave the rate undecided, and then the valid 433.92M token is dropped too:
        // rate 0 and no centre.
        QTest::newRow("two k tokens: ambiguous") << "cap_433.92M_250k_200k.cu8" << qint64(0) << none << 0;
        QTest::newRow("lone M token: ambiguous") << "cap_433.92M.cu8" << qint64(0) << none << 0;
        QTest::newRow("fractional kHz rate rounds") << "cap_22.05k.cs16" << qint64(22050) << none << 0;
        // gqrx
        QTest::newRow("gqrx") << "gqrx_20240101_120000_433920000_1800000_fc.raw" << qint64(1800000) << 433920000.0
                              << ResolutionF32;
        // The gqrx form needs the trailing "_fc" and an eight-digit date. Without either, not even
        // the 1800000 field counts as a rate.
        QTest::newRow("gqrx without fc") << "gqrx_20240101_120000_433920000_1800000.raw" << qint64(0) << none << 0;
        QTest::newRow("gqrx short date") << "gqrx_2024_120000_433920000_1800000_fc.raw" << qint64(0) << none << 0;
        // the Hz form
        QTest::newRow("Hz") << "SDRSharp_20240101_120000Z_433920000Hz_IQ.wav" << qint64(0) << 433920000.0 << 0;
        QTest::newRow("kHz") << "HDSDR_20240101_120000Z_7074kHz_RF.wav" << qint64(0) << 7074000.0 << 0;
        QTest::newRow("MHz with a rate") << "cap_433.92MHz_250k.cu8" << qint64(250000) << 433.92e6 << 0;
        // Both a Hz token and an M token are present; the Hz value must win as the centre.
        QTest::newRow("Hz wins over M") << "cap_100M_433920000Hz_250k.cu8" << qint64(250000) << 433920000.0 << 0;
        // a block this program saved
        QTest::newRow("saved block") << "door_bell_433.92M_250k(IQ_Fc0_Fd250000_Sb60000).cs16" << qint64(250000)
                                     << 433.92e6 << ResolutionS16;
        // With _INV the offset is subtracted: 868300000 − (−1500) = 868301500. The gqrx row below,
        // without INV, adds it: 433920000 + 100.
        QTest::newRow("saved block, shifted and inverted")
            << "cap_868300000Hz(IQ_Fc-1500_Fd96000_Sb7_INV).pcm" << qint64(96000) << 868301500.0 << ResolutionS16;
        // Fd still gives the rate, but Fc alone makes no centre when the name carries no base
        // frequency.
        QTest::newRow("saved block, no centre") << "sig(IQ_Fc1500_Fd96000_Sb200000_INV).pcm" << qint64(96000) << none
                                                << ResolutionS16;
        QTest::newRow("saved block of a gqrx capture")
            << "gqrx_20240101_120000_433920000_1800000_fc(IQ_Fc100_Fd1800000_Sb0).raw" << qint64(1800000)
            << 433920100.0 << ResolutionS16;
        // An Fd past the allowed range is dropped. The rate falls back to the 250k token, while
        // the saved-block pattern still sets the resolution.
        QTest::newRow("saved block, rate out of range") << "cap_250k(IQ_Fc0_Fd9999999999_Sb0).cs16" << qint64(250000)
                                                        << none << ResolutionS16;
        // The saved-block pattern counts only at the end of the base name. Here the trailing "_x"
        // spoils every token, so even _250k gives no rate.
        QTest::newRow("pattern not at the end") << "cap_250k(IQ_Fc0_Fd96000_Sb0)_x.cs16" << qint64(0) << none << 0;
        // nothing
        QTest::newRow("lone number") << "recording_433920000.raw" << qint64(0) << none << 0;
        QTest::newRow("plain name") << "demo.sgn" << qint64(0) << none << 0;
        QTest::newRow("empty") << "" << qint64(0) << none << 0;
        // A number too long to read gives no centre, but the separate 250k token still gives the
        // rate.
        QTest::newRow("digits too long") << "cap_1234567890123456M_250k.cu8" << qint64(250000) << none << 0;
        // 9999999k is 9 999 999 000, past 32 bits, so the rate is rejected. 433M left alone then
        // counts as a lone M token and gives no centre either.
        QTest::newRow("rate beyond 32 bits") << "cap_433M_9999999k.cu8" << qint64(0) << none << 0;
        // Tokens glued to letters on either side are not read as numbers.
        QTest::newRow("letters around") << "cap_x433.92M_250ky.cu8" << qint64(0) << none << 0;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(qint64, rate);
        QFETCH(double, centre);
        QFETCH(int, resolution);
        // The fields are checked in a fixed order: the rate first, then the centre's presence,
        // then its value, then the resolution.
        const NameHints hints = nameHints(name);
        QCOMPARE(hints.sampleRate, rate);
        QCOMPARE(std::isnan(hints.centerFrequency), std::isnan(centre));
        if (!std::isnan(centre))
            QCOMPARE(hints.centerFrequency, centre);
        QCOMPARE(hints.resolution, resolution);
    }
};

QTEST_GUILESS_MAIN(TestSignalNames)
#include "test_signal_names.moc"
