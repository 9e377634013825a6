#pragma once
// The sweep's figures as text: a table per curve for the terminal, one per
// transient case and curve, the functions' findings, and the whole sweep as
// CSV.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/core/curve_targets.h"
#include "bench/core/sweep.h"
#include "bench/core/transient_figures.h"

namespace bench {

using RoleTargets = std::array<CurveTargets, 3>;

// The text right-aligned in `width` characters (UTF-8 counted by characters).
std::string PadLeft(const std::string& text, std::size_t width);
// How many characters a UTF-8 text shows: its bytes less the continuation bytes.
std::size_t TextWidth(const std::string& text);

// The target at a speed, when the speed is one of the curve's nine points.
const TargetPoint* TargetAt(const CurveTargets& targets, int rpm);

// The table's columns: speed, the firmware's index, target label, realised
// advance (with its range where passages differ), its difference from the
// target, dwell.
inline constexpr std::array<const char*, 6> kTableHeads = {"об/мин", "индекс", "цель",
                                                           "УОЗ, °", "ошибка", "накопление, мс"};
std::array<std::string, 6> TableCells(const SpeedRow& row, const TargetPoint* target);

// The table of one curve as text, headed by the curve's name.
std::string CurveTableText(const CurveRun& run, const CurveTargets& targets);

// The table of one transient case on one curve, headed by both names: per
// speed band the sparks, the mean and the worst over-advance against the
// steady curve and the sparks at the element's exit (for the jitter case the
// spread of the advance and the 99th percentile of the over-advance too);
// for a ramp, a line on the first two passages after it began.
std::string TransientTableText(const SweepResult& sweep, const TransientFigures& figures);

// What the additional functions did, with the limit that the wizard chose
// (chosenRpm[pin - 1], 0 where not known).
std::string FunctionsText(const SweepResult& sweep, const std::array<int, 2>& chosenRpm);

// How far the realised advance lies ahead of the labels at the nine speed
// points, on average over the points of all curves where every recorded
// spark was timed (not at the element's exit): in degrees, and as time.
struct LabelOffset {
    double degrees = 0;
    double microseconds = 0;
    int points = 0;
};
std::optional<LabelOffset> OffsetFromLabels(const SweepResult& sweep, const RoleTargets& targets);
std::string OffsetText(const std::optional<LabelOffset>& offset);

// The two forms of the sweep's CSV: what a Russian spreadsheet opens by
// double-click (UTF-8 with its mark, ';' between fields, a decimal comma,
// Russian column names with units, "нет" where the curve says so, and the
// project's facts first), and the C form (',' and a decimal point, one header
// line of plain keys) for programs.
enum class CsvForm { Russian, C };

// Name and value lines that head the Russian form.
using CsvFacts = std::vector<std::pair<std::string, std::string>>;

// A curve as the form names it: "Характеристика 1" or "curve1".
std::string CsvCurveName(CsvForm form, CurveRole role);

// A figure in the form's notation, "-0,63" or "-0.63"; empty where there is none.
std::string CsvNumber(CsvForm form, const std::optional<double>& value, int decimals);

// A line of fields. A field that a reader could split is quoted, its quotes
// doubled: in the C form one holding ',', a quote or a line break; in the
// Russian form also one holding ';' or a tab, since a spreadsheet's import
// dialog offers tab, ',' and ';' as separators all at once and would split a
// decimal comma.
std::string CsvLine(CsvForm form, const std::vector<std::string>& cells);

// What the CSV carries besides the sweep's figures.
struct CsvContent {
    CsvFacts facts;  // the project and the run's conditions, heading the Russian form
    // The verdict's first line and, beside a second project, what the
    // comparison says of the two: in the Russian form as facts ("Вердикт",
    // "Сравнение"), in the C form as a last block of `key,value` lines
    // ("verdict", "comparison"), so that its first line stays the header.
    std::string verdict;
    std::vector<std::string> comparison;
    std::string blocks;  // further blocks in the form's notation, after the transient cases
};

// One line per curve and speed, whatever the locale; then, for each
// transient case, an empty line, a head line of its own and a line per
// curve and speed band; then the content's blocks.
std::string SweepCsv(const SweepResult& sweep, const RoleTargets& targets, CsvForm form, const CsvContent& content);

}  // namespace bench
