// Links: tarvix_analysis
// Bursts grouped into kinds, on hand-made tables of what the detector and the demodulator report.
#include "burstkinds.h"

#include <QtTest>

namespace {

// A device's packet: a fixed preamble and identity, then a counter that counts.
std::string packet(const std::string &identity, int counter, int counterBits)
{
    std::string row = "10101010" + identity;
    for (int bit = counterBits - 1; bit >= 0; --bit)
        row += (counter >> bit) & 1 ? '1' : '0';
    return row;
}

KindFeatures burstOf(Modulation modulation, double centre, double rate, LineCoding coding, const std::string &row,
                     int repeats, double jitter)
{
    KindFeatures f;
    f.modulation = modulation;
    f.centreHz = centre + 300.0 * jitter;
    f.bandwidthHz = 2.0 * rate;
    f.rate = rate * (1.0 + 0.002 * jitter);
    f.coding = coding;
    f.row = row;
    f.bits = int(row.size()) * repeats;
    f.durationS = f.bits / f.rate * (1.0 + 0.01 * jitter);
    return f;
}

// A reading and a checksum: bits that change from packet to packet.
std::string changingBits(int i, int count)
{
    std::string bits;
    unsigned state = 2654435761u * unsigned(i + 1);
    for (int bit = 0; bit < count; ++bit) {
        state = state * 1664525u + 1013904223u;
        bits += (state >> 28) & 1 ? '1' : '0';
    }
    return bits;
}

// Bits read from noise: a repeatable row of a length that varies with i.
std::string misreadRow(int i)
{
    std::string row;
    for (int bit = 0; bit < 20 + (i * 37) % 150; ++bit)
        row += (bit * 13 + i * 5) % 7 < 3 ? '1' : '0';
    return row;
}

// A repeatable jitter in -1 .. 1.
double jitterOf(int i)
{
    return double((i * 7919) % 201 - 100) / 100.0;
}

// The first pair of bursts whose kinds disagree with their devices (empty when none): two bursts
// share a kind exactly when they come from one device.
QString kindDeviceMismatch(const QVector<int> &kinds, const QVector<int> &device)
{
    for (int i = 0; i < kinds.size(); ++i)
        for (int j = 0; j < kinds.size(); ++j)
            if ((kinds[i] == kinds[j]) != (device[i] == device[j]))
                return QStringLiteral("bursts %1 and %2: kinds %3 and %4, devices %5 and %6")
                    .arg(i).arg(j).arg(kinds[i]).arg(kinds[j]).arg(device[i]).arg(device[j]);
    return QString();
}

} // namespace

class TestBurstKinds : public QObject
{
    Q_OBJECT

private slots:
    void devicesSharingAFrequencyStandApart();
    void aCounterKeepsOneKind();
    void numberedBySizeAndRepeatable();
    void undecodedBurstsJoinByTheirMeasurements();
    void rowsReadJoinedKeepOneKind();
    void straysJoinTheDeviceTheirRateNames();
    void weakBurstsMisreadKeepTheirKind();
    void undecidedClassJoinsItsDevice();
    void bitsReadInAnotherCodingKeepTheirKind();
};

// A remote and a meter on one channel with the same class: the rate and the rows' lengths tell
// them apart; a third device of the same keying and rate but a longer identity as well.
void TestBurstKinds::devicesSharingAFrequencyStandApart()
{
    QVector<KindFeatures> table;
    QVector<int> device;
    for (int i = 0; i < 60; ++i) {
        const int which = i % 3;
        const std::string identity = which == 0 ? "110010111010" : which == 1 ? "0111001011010001" : "1100101110101110010011";
        const double rate = which == 1 ? 9600 : 2000;
        const LineCoding coding = which == 1 ? LineCoding::Manchester : LineCoding::Nrz;
        table.append(burstOf(Modulation::Ook, 433000, rate, coding, packet(identity, i, 8), 2, jitterOf(i)));
        device.append(which);
    }
    const QVector<int> kinds = groupKinds(table);
    QCOMPARE(kinds.size(), table.size());
    const QString mismatch = kindDeviceMismatch(kinds, device);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// One device whose counter and reading change in every packet (some of its bits differ from
// packet to packet), at another frequency a carrier: two kinds.
void TestBurstKinds::aCounterKeepsOneKind()
{
    QVector<KindFeatures> table;
    for (int i = 0; i < 40; ++i)
        table.append(burstOf(Modulation::Fsk, -120000, 38400, LineCoding::Nrz,
                             packet("1111000011001010", 200 + 37 * i, 16), 1, jitterOf(i)));
    KindFeatures carrier;
    carrier.modulation = Modulation::Cw;
    carrier.centreHz = 50000;
    carrier.bandwidthHz = 100;
    carrier.durationS = 0.05;
    table.insert(7, carrier);
    const QVector<int> kinds = groupKinds(table);
    QCOMPARE(kinds.count(1), 40);
    QCOMPARE(kinds[7], 2);
}

// 1 is the largest kind; equal sizes go by their first burst; the same table gives the same kinds.
void TestBurstKinds::numberedBySizeAndRepeatable()
{
    QVector<KindFeatures> table;
    const struct
    {
        double centre;
        int count;
    } devices[] = {{-300000, 3}, {100000, 9}, {200000, 3}, {0, 5}};
    for (const auto &d : devices)
        for (int i = 0; i < d.count; ++i)
            table.append(burstOf(Modulation::Ook, d.centre, 4000, LineCoding::Pwm, packet("1011", i, 6), 4, jitterOf(i)));
    const QVector<int> kinds = groupKinds(table);
    const QVector<int> expected = {3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 4, 2, 2, 2, 2, 2};
    QCOMPARE(kinds, expected);
    QCOMPARE(groupKinds(table), kinds);
    QVERIFY(groupKinds({}).isEmpty());
}

// A burst the demodulator could not read still joins its device by class, centre, rate and length;
// three of another class on the same channel are a kind of their own; one cut to half its length
// (a stray) joins the kind on its channel.
void TestBurstKinds::undecodedBurstsJoinByTheirMeasurements()
{
    QVector<KindFeatures> table;
    for (int i = 0; i < 10; ++i)
        table.append(burstOf(Modulation::Psk, 10000, 5000, LineCoding::Nrz, packet("10011", i, 8), 1, jitterOf(i)));
    KindFeatures unread = table[3];
    unread.coding = LineCoding::None;
    unread.bits = 0;
    unread.row.clear();
    table.append(unread);
    for (int i = 0; i < 3; ++i) {
        KindFeatures otherClass = table[i];
        otherClass.modulation = Modulation::Ook;
        table.append(otherClass);
    }
    KindFeatures cut = table[5];
    cut.durationS /= 2;
    cut.bits /= 2;
    cut.row.resize(cut.row.size() / 2);
    table.append(cut);
    const QVector<int> kinds = groupKinds(table);
    QCOMPARE(kinds.mid(0, 11), QVector<int>(11, 1));
    QCOMPARE(kinds.mid(11, 3), QVector<int>(3, 2));
    QCOMPARE(kinds.last(), 1);
}

// Half of a remote's bursts are weak and read with their three rows run into one long row and a
// few bits more; they form a kind the size of the well-read half, and the two still join: their
// rows begin alike, though a reading and a checksum change most of the rest. A second remote on
// the same channel, class and rate with shorter packets of two rows stays apart.
void TestBurstKinds::rowsReadJoinedKeepOneKind()
{
    QVector<KindFeatures> table;
    QVector<int> device;
    for (int i = 0; i < 30; ++i) {
        const int which = i % 3 == 2 ? 1 : 0;
        const std::string row = which == 0 ? packet("1000101110001001000100100111", i, 8) + changingBits(i, 20)
                                           : packet("11011110111110", i, 8) + changingBits(i, 11);
        KindFeatures f = burstOf(Modulation::Ook, 114000, 3530, LineCoding::Nrz, row, which == 0 ? 3 : 2, jitterOf(i));
        if (which == 0 && i % 2 == 1) {
            f.row = row + "00000000" + row + "0000000";
            f.bits = int(f.row.size() + row.size()) + i % 4;
        }
        table.append(f);
        device.append(which);
    }
    const QVector<int> kinds = groupKinds(table);
    const QString mismatch = kindDeviceMismatch(kinds, device);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// Two meters of one class share a channel at different rates. A burst of the smaller one cut
// short by the recording's end joins it by its rate, not the larger one; a two-tone burst of a
// third meter taken as two on-off bursts, one at each tone, joins that meter. A piece of a
// carrier classed on-off joins the carrier.
void TestBurstKinds::straysJoinTheDeviceTheirRateNames()
{
    QVector<KindFeatures> table;
    for (int i = 0; i < 30; ++i)
        table.append(burstOf(Modulation::Fsk, -11500, 70000, LineCoding::Nrz, packet("11110000100000001011", i, 8), 1, jitterOf(i)));
    for (int i = 0; i < 12; ++i)
        table.append(burstOf(Modulation::Fsk, -11700, 27700, LineCoding::Manchester, packet("0101100101000101100001", i, 6), 1, jitterOf(i)));
    for (int i = 0; i < 20; ++i) {
        KindFeatures f = burstOf(Modulation::Fsk, -176000, 27700, LineCoding::Manchester, packet("0111110101110000", i, 12), 1, jitterOf(i));
        f.bandwidthHz = 90000;
        table.append(f);
    }
    KindFeatures cut = table[35];
    cut.durationS /= 3;
    cut.row.resize(cut.row.size() / 3);
    cut.bits = int(cut.row.size());
    table.append(cut);
    for (double tone : {-149700.0, -203900.0}) {
        KindFeatures f = table[50];
        f.modulation = Modulation::Ook;
        f.centreHz = tone;
        f.bandwidthHz = 33000;
        f.coding = LineCoding::None;
        f.bits = 0;
        f.row.clear();
        table.append(f);
    }
    const QVector<int> kinds = groupKinds(table);
    QCOMPARE(kinds.mid(0, 30), QVector<int>(30, 1));
    QCOMPARE(kinds.mid(30, 12), QVector<int>(12, 3));
    QCOMPARE(kinds.mid(42, 20), QVector<int>(20, 2));
    QCOMPARE(kinds[62], 3);
    QCOMPARE(kinds.mid(63), QVector<int>(2, 2));

    // A beacon's carrier shares a channel with a larger phase-keyed device; a weak piece of the
    // carrier classed on-off joins the beacon.
    QVector<KindFeatures> channel;
    for (int i = 0; i < 30; ++i)
        channel.append(burstOf(Modulation::Psk, 40800, 17400, LineCoding::Nrz, packet("1001001001111110", i, 8), 1, jitterOf(i)));
    for (int i = 0; i < 10; ++i) {
        KindFeatures carrier;
        carrier.modulation = Modulation::Cw;
        carrier.centreHz = 40740 + 100 * jitterOf(i);
        carrier.bandwidthHz = 150;
        carrier.durationS = 0.0213 * (1 + 0.01 * jitterOf(i));
        channel.insert(3 * i + 1, carrier);
    }
    KindFeatures piece = channel[1];
    piece.modulation = Modulation::Ook;
    piece.durationS = 0.0076;
    piece.snrDb = 8;
    channel.append(piece);
    const QVector<int> channelKinds = groupKinds(channel);
    QCOMPARE(channelKinds.count(2), 11);
    QCOMPARE(channelKinds.last(), 2);
}

// Two remotes share channel, class and rate but not their packets' layout; a third of each one's
// bursts are weak and their bits misread (rows lost, split or made of noise). The weak bursts
// still join their own device, by their length.
void TestBurstKinds::weakBurstsMisreadKeepTheirKind()
{
    QVector<KindFeatures> table;
    QVector<int> device;
    for (int i = 0; i < 36; ++i) {
        const int which = i % 3 == 1 ? 1 : 0;
        const std::string row = which == 0 ? packet("1000101110001001000100100111011", i, 8) + "10110010101010"
                                           : packet("11011110111110", i, 8) + "00101101000";
        KindFeatures f = burstOf(Modulation::Ook, 114000, 3530, LineCoding::Nrz, row, which == 0 ? 3 : 2, jitterOf(i));
        f.snrDb = 20;
        if (i % 4 == 0) {
            f.snrDb = 8;
            f.row = misreadRow(i);
            f.bits = int(f.row.size()) * (1 + i % 3);
        }
        table.append(f);
        device.append(which);
    }
    const QVector<int> kinds = groupKinds(table);
    const QString mismatch = kindDeviceMismatch(kinds, device);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// A weak radio module: most of its bursts are left without a class or a rate, some are taken for
// two-tone bursts at its rate, one measured at another rate, a few read as bits at rates the
// noise gave. They are one kind; a remote on the same channel with longer packets stays apart.
void TestBurstKinds::undecidedClassJoinsItsDevice()
{
    QVector<KindFeatures> table;
    QVector<int> device;
    for (int i = 0; i < 60; ++i) {
        KindFeatures f;
        f.centreHz = -100600 + 400 * jitterOf(i);
        f.bandwidthHz = 37000 + 4000 * jitterOf(i + 1);
        f.durationS = 0.00203 * (1 + 0.02 * jitterOf(i + 2));
        f.snrDb = 9;
        if (i % 5 == 1) {
            f.modulation = Modulation::Fsk;
            f.rate = f.measuredRate = 40100 * (1 + 0.003 * jitterOf(i));
        } else if (i == 7) {
            f.modulation = Modulation::Fsk;
            f.rate = f.measuredRate = 61600;
        } else if (i % 20 == 10) {
            f.snrDb = 12.5;
            f.rate = 11000 + 700 * i;
            f.coding = LineCoding::Nrz;
            f.row = misreadRow(i);
            f.bits = int(f.row.size());
        }
        table.append(f);
        device.append(0);
    }
    for (int i = 0; i < 15; ++i) {
        KindFeatures f = burstOf(Modulation::Ook, -100000, 5000, LineCoding::Nrz, packet("1100101", i, 8), 1, jitterOf(i));
        f.durationS = 0.004 * (1 + 0.01 * jitterOf(i));
        f.snrDb = 20;
        table.insert(4 * i + 2, f);
        device.insert(4 * i + 2, 1);
    }
    const QVector<int> kinds = groupKinds(table);
    const QString mismatch = kindDeviceMismatch(kinds, device);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// A radio module's strong bursts, a few read as pulse widths at a rate of their own, stay one kind
// by the rate measured before reading; a meter of the same class on its channel, as long but at
// another rate, stays apart.
void TestBurstKinds::bitsReadInAnotherCodingKeepTheirKind()
{
    QVector<KindFeatures> table;
    QVector<int> device;
    for (int i = 0; i < 60; ++i) {
        const int which = i % 3 == 2 ? 1 : 0;
        const double rate = which == 0 ? 70000 : 27700;
        KindFeatures f = burstOf(Modulation::Fsk, -12000, rate, LineCoding::Nrz, packet("11110000100000001011", i, 8), 1, jitterOf(i));
        f.durationS = 0.00114 * (1 + 0.01 * jitterOf(i));
        f.snrDb = 21;
        f.measuredRate = f.rate;
        if (which == 0 && i % 8 == 0) {
            f.coding = LineCoding::Pwm;
            f.rate = 61000 + 800 * jitterOf(i + 3);
            f.row = "11111111111111110";
            f.bits = int(f.row.size()) + 5 + i % 3;
        }
        table.append(f);
        device.append(which);
    }
    const QVector<int> kinds = groupKinds(table);
    const QString mismatch = kindDeviceMismatch(kinds, device);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

QTEST_GUILESS_MAIN(TestBurstKinds)
#include "test_burst_kinds.moc"
