#include "project/source/source_match.h"

#include <algorithm>
#include <optional>

#include "project/curves/table_builder.h"
#include "project/source/source_writer.h"

namespace project {
namespace {

// A shown line keeps this many characters.
constexpr std::size_t kShownCharacters = 60;

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find("\r\n", at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The lines of the file that differ from the wizard's: the common start and
// end set aside, the middles paired position by position.
SourceMatch Differences(std::string_view text, std::string_view written)
{
    const std::vector<std::string_view> found = Lines(text), wanted = Lines(written);
    const std::size_t shorter = std::min(found.size(), wanted.size());
    std::size_t start = 0;
    while (start < shorter && found[start] == wanted[start])
        ++start;
    std::size_t end = 0;
    while (end < shorter - start && found[found.size() - 1 - end] == wanted[wanted.size() - 1 - end])
        ++end;
    const std::size_t foundMiddle = found.size() - start - end, wantedMiddle = wanted.size() - start - end;

    SourceMatch match{SourceOrigin::kEditedByHand, kCurrentFirmware, 0, {}};
    for (std::size_t k = 0; k < std::max(foundMiddle, wantedMiddle); ++k) {
        const std::string_view line = k < foundMiddle ? found[start + k] : std::string_view();
        const std::string_view wizards = k < wantedMiddle ? wanted[start + k] : std::string_view();
        if (k < foundMiddle && k < wantedMiddle && line == wizards)
            continue;
        if (++match.differingLines <= kShownDifferences)
            match.firstDifferences.push_back(
                {start + std::min(k, foundMiddle) + 1, std::string(line), std::string(wizards)});
    }
    return match;
}

// The choices with their tables' texts, as the curve pages would hold them.
ProjectChoices WithTables(ProjectChoices choices)
{
    for (CurveState* curve : {&choices.curveDefault, &choices.curve1, &choices.curve2})
        curve->m_strTable = BuildTableText(curve->m_nAngleIndex);
    return choices;
}

}  // namespace

SourceMatch MatchWithWizardSource(std::string_view text, const ProjectChoices& choices, const std::tm& date)
{
    const ProjectChoices current = WithTables(choices);
    const std::string written =
        BuildIgnitionSource(current.settings, {&current.curveDefault, &current.curve1, &current.curve2}, date).text;
    if (text == written)
        return {};
    SourceMatch closest = Differences(text, written);
    for (const WizardRelease& release : kWizardReleases) {
        if (release == kWizardReleases.front())
            continue;
        const std::optional<std::string> earlier = BuildReleaseSource(choices, date, release);
        if (!earlier)
            continue;
        if (text == *earlier)
            return {SourceOrigin::kEarlierVersion, release.firmware, 0, {}};
        // Edited after an earlier version wrote it: named against whichever
        // source it is closest to.
        SourceMatch edited = Differences(text, *earlier);
        edited.version = release.firmware;
        if (edited.differingLines < closest.differingLines)
            closest = std::move(edited);
    }
    return closest;
}

namespace {

std::string ShownLine(std::string_view line)
{
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const bool startsCharacter = (byte & 0xC0) != 0x80;
        if (startsCharacter && characters++ == kShownCharacters) {
            shown += "…";
            break;
        }
        shown += byte < 0x20 || byte == 0x7F ? ' ' : line[i];
    }
    return "«" + shown + "»";
}

}  // namespace

std::string ShownDifference(const LineDifference& difference)
{
    if (difference.written.empty())
        return ShownLine(difference.found) + ", а мастер здесь ничего не пишет";
    if (difference.found.empty())
        return "пусто вместо " + ShownLine(difference.written);
    return ShownLine(difference.found) + " вместо " + ShownLine(difference.written);
}

}  // namespace project
