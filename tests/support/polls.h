#pragma once
// Waits for a window's live-value polling by what the meter received, not by the clock: a
// loaded machine runs the poll cycles later, never fewer of them.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <algorithm>

#include "tests/support/meter_sim.h"

namespace testsupport {

// How many times the meter received each command since its traffic was last cleared.
inline QMap<QByteArray, int> commandTimes(const metersim::MeterSim& sim) {
    QMap<QByteArray, int> times;
    for (const QByteArray& c : sim.commands()) ++times[c];
    return times;
}

// Pumps the event loop until the meter has received each of reads at least `times` times;
// false when the time is up first.
inline bool waitUntilPolled(const metersim::MeterSim& sim, const QList<QByteArray>& reads, int times,
                            int timeoutMs = 120000) {
    return metersim::MeterSim::waitUntil(
        [&] {
            const QMap<QByteArray, int> seen = commandTimes(sim);
            return std::all_of(reads.cbegin(), reads.cend(),
                               [&](const QByteArray& read) { return seen.value(read) >= times; });
        },
        timeoutMs);
}

// Pumps the event loop until the meter has received at least `distinct` different commands,
// each of them at least `times` times; false when the time is up first.
inline bool waitUntilEveryCommandPolled(const metersim::MeterSim& sim, qsizetype distinct, int times,
                                        int timeoutMs = 120000) {
    return metersim::MeterSim::waitUntil(
        [&] {
            const QMap<QByteArray, int> seen = commandTimes(sim);
            return seen.size() >= distinct &&
                   std::all_of(seen.cbegin(), seen.cend(), [&](int n) { return n >= times; });
        },
        timeoutMs);
}

}  // namespace testsupport
