#pragma once
// The source the wizard's earlier version wrote, before a curve's last real
// point kept its angle, the firmware fired one tick later and its tick kept
// the same length however late the interrupt started: its tables
// follow TableRule::kEarlier and its firmware body differs in a few lines,
// kept here as changes to the body written now. A project made by that version
// is recognised by it, not taken for one edited by hand.
#include <ctime>
#include <optional>
#include <string>

#include "project/settings/project_choices.h"

namespace project {

// The source as UTF-8 text (as BuildIgnitionSource makes it) that the earlier
// version wrote for these choices at localTime; nothing when the choices make
// no complete source or a changed body line is no longer found.
std::optional<std::string> BuildEarlierIgnitionSource(const ProjectChoices& choices, const std::tm& localTime);

}  // namespace project
