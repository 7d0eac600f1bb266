/*
 * Groups a recording's bursts into kinds for a listing. kindsOf demodulates every burst, measures
 * features from each burst and its bits, lets groupKinds number the kinds and looks up each kind's
 * label. annotatedBursts then copies those kinds, labels and decoded bits onto the bursts, so it
 * takes the vector kindsOf filled.
 */
#include "clikinds.h"

#include "burstkinds.h"
#include "burstreading.h"

bool kindsOf(const Recording &recording, const QVector<Burst> &bursts, const QMap<int, QString> &labels,
             QVector<KindOfBurst> &kinds, CliFailure &failure)
{
    QVector<Demodulation> bits;
    QString reason;
    // Any demodulation failure fails the whole grouping under the recording's path with
    // FindFailed, and kinds is left untouched.
    if (!demodulateBursts(recording, bursts, bits, &reason)) {
        failure = CliFailure::of(ExitStatus::FindFailed, recording.path, reason);
        return false;
    }
    QVector<KindFeatures> features;
    features.reserve(bursts.size());
    // Indexes bits by burst, relying on demodulateBursts giving one result per burst in the same
    // order.
    for (int i = 0; i < bursts.size(); ++i)
        features.append(kindFeaturesOf(bursts[i], bits[i], double(recording.sampleRate)));
    const QVector<int> numbers = groupKinds(features);
    kinds.clear();
    for (int i = 0; i < numbers.size(); ++i)
        kinds.append(KindOfBurst{numbers[i], labels.value(numbers[i]), bits[i]});
    return true;
}

QVector<AnnotatedBurst> annotatedBursts(const QVector<Burst> &bursts, const QVector<KindOfBurst> &kinds)
{
    QVector<AnnotatedBurst> annotated;
    annotated.reserve(bursts.size());
    for (int i = 0; i < bursts.size(); ++i) {
        AnnotatedBurst a;
        a.burst = bursts[i];
        // Bursts beyond kinds keep the default kind and label; coding and rows are copied only
        // from a burst whose bits decoded.
        if (i < kinds.size()) {
            a.kind = kinds[i].kind;
            a.label = kinds[i].label;
            if (kinds[i].bits.decoded()) {
                a.coding = kinds[i].bits.coding;
                a.rows = kinds[i].bits.rows;
            }
        }
        annotated.append(a);
    }
    return annotated;
}
