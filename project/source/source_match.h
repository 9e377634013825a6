#pragma once
// How a source read from a project folder compares with the one the wizard
// writes for the choices in its summary: the same line for line (date and all),
// the one an earlier version of the wizard wrote for them (and which), or
// neither: edited by hand, with the lines that differ.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "project/settings/project_choices.h"
#include "project/source/firmware_versions.h"

namespace project {

enum class SourceOrigin {
    kThisVersion,
    kEarlierVersion,
    kEditedByHand,
};

// A line where the file departs from what the wizard writes.
struct LineDifference {
    std::size_t line = 0;  // in the file, from 1
    std::string found;     // the file's line; empty where the file has none
    std::string written;   // the wizard's line; empty where it writes none
};

// How many differing lines are kept to be shown.
inline constexpr std::size_t kShownDifferences = 5;

struct SourceMatch {
    SourceOrigin origin = SourceOrigin::kThisVersion;
    // The version that wrote it; for a source edited by hand, the one whose
    // source it is closest to.
    FirmwareVersion version = kCurrentFirmware;
    // For a source edited by hand: how many lines differ, and the first few.
    std::size_t differingLines = 0;
    std::vector<LineDifference> firstDifferences;
};

// Compares the text of a source (UTF-8, CR LF) with the source the wizard
// writes for the choices at the date in its header. The lines compared are
// paired past what both share at their start and end: edits within lines are
// named line by line, lines added or removed as the block between.
SourceMatch MatchWithWizardSource(std::string_view text, const ProjectChoices& choices, const std::tm& date);

// A difference as a message shows it: the file's line instead of the
// wizard's, each quoted with control characters as blanks and a long line
// cut short with "…".
std::string ShownDifference(const LineDifference& difference);

}  // namespace project
