#pragma once
// The series-variant code line (HazelA-C, LarchA-C, MapleA-C): the reference dispatcher and
// page handlers with the base-model line's offline image, digit routine and formatter, and
// the reply intake of series H and L.
#include <memory>

namespace plugin {

class CodeLine;

std::unique_ptr<CodeLine> makeSeriesVariantLine();

}  // namespace plugin
