#pragma once
// What the fuzz targets share: a failed invariant is reported with the offending text and
// ends the run, so that libFuzzer keeps the input as a crash.
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

[[noreturn]] inline void fail(const char* what, const QString& detail = QString()) {
    const QByteArray text = detail.toUtf8().toPercentEncoding(" *,=-_.:/");
    std::fprintf(stderr, "INVARIANT FAILED: %s [%s]\n", what, text.constData());
    std::abort();
}

inline void check(bool ok, const char* what, const QString& detail = QString()) {
    if (!ok) fail(what, detail);
}

}  // namespace fuzzcheck
