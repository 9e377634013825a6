#pragma once
// Images as Intel HEX text, the way the assembler writes them.
#include <cstdint>
#include <string>

#include "simulator/intel_hex.h"

namespace test_support {

// INHX8M: up to eight consecutive words per data record, low byte first,
// then the end-of-file record; CR LF line ends.
std::string IntelHexText(const picsim::ProgramWords& words);

// The words every image of the wizard's source holds, and no other: the
// reset vector, the three tables with their jumps and the configuration word
// of the controller mcuType (McuType); the others' values made up.
picsim::ProgramWords WizardImageWords(std::int32_t mcuType = 0);

}  // namespace test_support
