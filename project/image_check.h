#pragma once
// Whether the IGNITION.HEX an assembler left is the whole firmware image: an
// assembler that cannot finish writing (a full disk) may still end as if it
// had, leaving an empty or cut image that must never pass for a project.
#include <cstdint>
#include <string_view>

#include "platform/expected.h"

namespace project {

// Judges the text of an image for the controller mcuType (McuType): every
// record well formed with a correct checksum, the end-of-file record last,
// the reset vector, the three timing tables (each with its jump) and the
// configuration word present, and nothing outside the controller's program
// memory but the configuration word. Fails with what is wrong, in Russian.
platform::Expected<void> CheckImageIsWhole(std::string_view hexText, std::int32_t mcuType);

}  // namespace project
