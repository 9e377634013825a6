#pragma once
// What the check sheet for the timing light lists: the verdict's first line,
// for each curve and the SELECT inputs that choose it the advance the bench
// saw at the nine points and at every 500 rpm from 1000 to 6000, with the
// coil's dwell and room for the reading, a line per transient case, and what
// the figures assume. Every number is written with a decimal comma.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bench/core/bench_run.h"
#include "bench/core/transient_figures.h"

namespace bench {

struct SheetRow {
    int rpm = 0;
    std::string label;              // the curve's label where the speed is one of its points
    std::optional<double> advance;  // the realised mean advance at the timing mark
    std::optional<double> dwellMs;
    bool atExit = false;  // the spark falls at the element's exit (top dead centre)
};

// A transient case on a curve: the speed band where its sparks came
// earliest against the steady curve, if on average beyond the tolerance.
struct SheetTransient {
    std::string name;
    std::optional<TransientBand> beyond;
};

struct SheetCurve {
    CurveRole role = CurveRole::Default;
    std::vector<SheetRow> rows;
    std::vector<SheetTransient> transients;  // in the order of the cases
};

std::vector<SheetCurve> CheckSheetCurves(const BenchRun& run);

// The verdict as the sheet carries it: its first line, and the warning that
// heads every page when the ignition is not to be set by its figures (a
// failed verdict, a stopped run); empty when it may.
struct SheetVerdict {
    std::string firstLine;
    std::string warning;
};
SheetVerdict SheetVerdictOf(const BenchRun& run);

// The table's columns; the reading's column is left blank for the pen.
inline constexpr std::array<const char*, 5> kSheetHeads = {"Обороты, об/мин", "Метка, °", "Ожидается, °", "Измерено, °",
                                                           "Накопление, мс"};
std::array<std::string, kSheetHeads.size()> SheetCells(const SheetRow& row);

// Marks an advance whose spark falls at the element's exit, and says so
// under a table that has one.
extern const char* const kSheetExitMark;
extern const char* const kSheetExitNote;

// The curve and how its SELECT inputs are set, then what to ground for it,
// e.g. "Характеристика 1 — SELECT1 замкнут на массу. Замкните на массу
// SELECT1, SELECT2 не замыкайте."
std::string SheetCurveHeading(CurveRole role);

// The heading of a curve's transient lines, with the run's tolerance.
std::string SheetTransientHeading(const Tolerances& tolerances);
// A case's line, e.g. "сцепление −20 000 об/мин/с: +17,8° при 1000 об/мин"
// or "…: в пределах допуска".
std::string SheetTransientText(const SheetTransient& transient);


// The note under the tables: what the figures assume and what to do when the
// mark is off by a constant angle.
extern const char* const kSheetNote;

}  // namespace bench
