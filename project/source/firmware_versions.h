#pragma once
// The firmware versions the wizard has written, and how each one times its
// spark, so that a project made by any of them is recognised as that version
// (not taken for one edited by hand) and judged by its own rules.
//   kFirst          its tables give up a curve's last real point one or two
//                   entries early (TableRule::kEarlier), it fires at the tick
//                   its count reaches the table's value, and its tick was
//                   lengthened by the interrupt's latency;
//   kMeasuredCount  fires one tick after that, with a tick of its own length,
//                   at the entry of the count it measured in the passage before;
//   kPredictedCount the same while the shaft keeps its speed or speeds up; while
//                   it slows down, at the later of that entry and the entry of
//                   the count it predicts for the passage to come.
#include <array>
#include <ctime>
#include <optional>
#include <string>

#include "project/curves/curve_name.h"
#include "project/curves/table_builder.h"
#include "project/settings/project_choices.h"

namespace project {

enum class FirmwareVersion { kFirst, kMeasuredCount, kPredictedCount };

// The one the wizard writes now.
inline constexpr FirmwareVersion kCurrentFirmware = FirmwareVersion::kPredictedCount;

// Every version, newest first.
inline constexpr std::array<FirmwareVersion, 3> kFirmwareVersions = {
    FirmwareVersion::kPredictedCount, FirmwareVersion::kMeasuredCount, FirmwareVersion::kFirst};

// The rule that built a version's tables.
TableRule TableRuleOf(FirmwareVersion version);

// Ticks between the tick at which the count reaches the spark value and the
// spark.
int SparkTicksAfterValue(FirmwareVersion version);

// The spark moment (0: at the element's exit) that a version takes from
// `table` for the next passage at an element's exit, where `count` is the
// passage just measured and `lastCount` the one before it (0: none measured
// since reset), both as the firmware counts them (at most 239).
int SparkValue(const SparkTable& table, int count, int lastCount, FirmwareVersion version);

// Each release of the wizard that wrote sources of its own: the firmware it
// wrote and how its summary named a curve, this one first. The release before
// this one wrote the same firmware but named a curve changed by hand after its
// preset alone.
struct WizardRelease {
    FirmwareVersion firmware;
    CurveNaming naming;

    bool operator==(const WizardRelease&) const = default;
};
inline constexpr std::array<WizardRelease, 4> kWizardReleases = {{
    {FirmwareVersion::kPredictedCount, CurveNaming::kOwnCurve},
    {FirmwareVersion::kPredictedCount, CurveNaming::kPresetOnly},
    {FirmwareVersion::kMeasuredCount, CurveNaming::kPresetOnly},
    {FirmwareVersion::kFirst, CurveNaming::kPresetOnly},
}};

// The source as UTF-8 text (as BuildIgnitionSource makes it) that `release`
// wrote for these choices at localTime; nothing when the choices make no
// complete source or a text that release's firmware changed is no longer found.
std::optional<std::string> BuildReleaseSource(const ProjectChoices& choices, const std::tm& localTime,
                                              const WizardRelease& release);

// The same for the newest release that wrote `version`.
std::optional<std::string> BuildVersionSource(const ProjectChoices& choices, const std::tm& localTime,
                                              FirmwareVersion version);

}  // namespace project
