#include "calculator/arithmetic/curve_wizard.h"

#include <span>

#include "calculator/arithmetic/curve_table.h"
#include "calculator/arithmetic/timing.h"
#include "platform/format.h"

namespace {

constexpr std::int32_t kSpeeds30[] = {400, 500, 600, 700, 800, 900, 1000, 1100, 1300, 1500, 2000, 2500, 3000, 3500};
constexpr std::int32_t kSpeeds60[] = {800,  1000, 1200, 1400, 1600, 1800, 2000, 2500,
                                      3000, 3500, 4000, 5000, 6000, 7000, 9000, 11000};

struct SpeedList {
    std::uint32_t shutter;
    std::span<const std::int32_t> speeds;
};

constexpr SpeedList kSpeedLists[] = {
    {30, kSpeeds30},
    {60, kSpeeds60},
};

constexpr char kRefusal[] = "Для данного значения размера шторки мастер не предназначен";

CurveWizardStep MakeStep(int number, std::span<const std::int32_t> speeds, const StepOptions& options)
{
    CurveWizardStep step;
    step.number = number;
    step.count = static_cast<int>(speeds.size());
    step.speed = speeds[static_cast<std::size_t>(number)];
    step.speedText = platform::Format("Частота вращения вала, об/мин: %i", step.speed);
    for (const StepOption& option : options.options)
        step.angles.push_back(platform::Format("%.2f", double{option.angle}));
    return step;
}

// The table value at a picked position; 0 when nothing in the list was picked.
std::int32_t ChosenValue(const StepOptions& options, int position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= options.options.size())
        return 0;
    return options.options[static_cast<std::size_t>(position)].value;
}

// The wizard's speeds for a shutter size; empty for sizes it does not serve.
std::span<const std::int32_t> CurveWizardSpeeds(std::uint32_t shutter)
{
    for (const SpeedList& list : kSpeedLists) {
        if (list.shutter == shutter)
            return list.speeds;
    }
    return {};
}

}  // namespace

CalcOutcome RunCurveWizard(std::uint32_t shutter, std::uint32_t quantum, CurveStepChooser& chooser)
{
    const std::span<const std::int32_t> speeds = CurveWizardSpeeds(shutter);
    if (speeds.empty())
        return {CalcOutcome::Action::ShowMessage, kRefusal};

    std::vector<CurvePoint> points;
    for (std::size_t d = 0; d < speeds.size(); ++d) {
        const StepOptions options = MakeStepOptions(shutter, quantum, static_cast<std::uint32_t>(speeds[d]));
        const std::optional<int> position = chooser.Choose(MakeStep(static_cast<int>(d), speeds, options));
        if (!position)
            return {};
        // The point's index is the first option's value: the index itself, or
        // 0 when the step had no options.
        const std::int32_t index = options.options.empty() ? 0 : options.options.front().value;
        points.push_back({index, ChosenValue(options, *position)});
    }
    return {CalcOutcome::Action::ReplaceOutput, FormatCurveTable(BuildCurveTable(points))};
}
