#pragma once
// What the engine gets from one curve of the firmware the wizard would write
// for its current choices: the mean realised advance at a steady speed, at
// the nine speed points and between them, measured as the bench measures it
// (the same speeds, engine and simulator, the curve's steady run alone), the
// speed points it misses by more than the bench's tolerance, and the largest
// difference from the chosen angles.
//
// Assembling is the slow part, and a curve changes nothing in the image but
// its table's words: the image is assembled once for each source that the
// choices other than the curves make, kept, and the three tables are written
// into a copy of it for each request.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/core/curve_targets.h"
#include "bench/core/firmware_facts.h"
#include "bench/core/judge.h"
#include "platform/expected.h"
#include "project/curves/table_builder.h"
#include "project/settings/wizard_settings.h"
#include "simulator/intel_hex.h"

namespace bench {

// The wizard's choices: its settings, the three curves' option indexes by
// role (the shown page's as it shows it, the others as stored), and the role
// of the curve to measure.
struct RealisedRequest {
    project::WizardSettings settings;
    RoleCurves curves{};
    CurveRole role = CurveRole::Default;
    double tolerance = kDefaultToleranceDegrees;  // of the bench's verdict at the points

    bool operator==(const RealisedRequest&) const = default;
};

// The wizard's curves by the role the firmware selects each by; a curve it
// has none of yet gives option 0 at every point.
RoleCurves CurvesByRole(const project::WizardCurves& curves);

// The speeds of the line: those of the bench's steady sweep from the first
// speed point up, every 100 rpm.
inline constexpr int kLineFromRpm = 1000;

struct RealisedSpeed {
    int rpm = 0;
    std::optional<double> advance;  // the mean realised advance; empty without a spark
};

struct RealisedPoint {
    int rpm = 0;
    std::optional<double> target;    // the chosen angle; empty for "нет"
    std::optional<double> realised;  // the mean realised advance; empty without a spark
    bool missed = false;             // the bench's verdict at this point failed
};

struct RealisedAdvance {
    CurveRole role = CurveRole::Default;
    double tolerance = kDefaultToleranceDegrees;
    std::vector<RealisedSpeed> line;  // ascending, the speed points among them
    std::array<RealisedPoint, project::kSpeedPointCount> points{};
    // The speed point with an angle whose mean lies farthest from it, and
    // that difference (realised minus chosen); empty when no such point had a
    // spark.
    std::optional<int> largestRpm;
    double largestDifference = 0;

    int Misses() const;
};

// The tables the curves give, in the image at their addresses; the image's
// other words stay.
picsim::ProgramWords WithTables(picsim::ProgramWords image, const RoleCurves& curves);

// The source that every request with these settings shares: the one the
// wizard writes for them, with one fixed curve in every role and a fixed
// date, so that only the tables differ from the real one's image (cp1251).
platform::Expected<std::string> CurvelessSource(const project::WizardSettings& settings);

// Measures requests, keeping the images it assembled. One object serves one
// thread at a time.
class RealisedAdvanceCalculator {
public:
    // The assembler to use (FindAssembler); nothing when there is none.
    explicit RealisedAdvanceCalculator(std::optional<std::filesystem::path> assembler);

    // The figures, or why they cannot be had. `stop`, asked now and then,
    // ends the work early with a failure nobody is meant to see.
    platform::Expected<RealisedAdvance> Compute(const RealisedRequest& request, const std::function<bool()>& stop = {});

    // How many times it has run the assembler.
    int Assemblies() const { return m_assemblies; }

private:
    struct Firmware {
        picsim::ProgramWords image;
        FirmwareFacts facts;
    };
    struct Assembled {
        std::string source;
        platform::Expected<Firmware> firmware;
    };
    platform::Expected<Firmware> FirmwareFor(const project::WizardSettings& settings,
                                             const std::function<bool()>& stop);

    std::optional<std::filesystem::path> m_assembler;
    std::vector<Assembled> m_cache;  // the most recent last
    int m_assemblies = 0;
};

// The line under the graph, e.g. "Расчёт двигателя: наибольшее расхождение
// −1,4° при 8000 об/мин, все точки в допуске ±2°"; or, for a failure, that
// the figures cannot be shown and why.
std::string RealisedSummaryText(const RealisedAdvance& advance);
std::string RealisedFailureText(const std::string& reason);

}  // namespace bench
