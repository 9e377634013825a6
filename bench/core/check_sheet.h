#pragma once
// What the check sheet for the timing light lists: for each curve and the
// SELECT inputs that choose it, the advance the bench saw at the nine points
// and at every 500 rpm from 1000 to 6000, with the coil's dwell, and what
// the figures assume.
#include <optional>
#include <string>
#include <vector>

#include "bench/core/bench_run.h"

namespace bench {

struct SheetRow {
    int rpm = 0;
    std::string label;              // the curve's label where the speed is one of its points
    std::optional<double> advance;  // the realised mean advance at the timing mark
    std::optional<double> dwellMs;
    bool atExit = false;  // the spark falls at the element's exit (top dead centre)
};

struct SheetCurve {
    CurveRole role = CurveRole::Default;
    std::vector<SheetRow> rows;
};

std::vector<SheetCurve> CheckSheetCurves(const BenchRun& run);

// The note under the tables: what the figures assume and what to do when the
// mark is off by a constant angle.
extern const char* const kSheetNote;

}  // namespace bench
