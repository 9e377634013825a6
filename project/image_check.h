#pragma once
// Whether the IGNITION.HEX an assembler left is the whole firmware image: an
// assembler that cannot finish writing (a full disk) may still end as if it
// had, leaving an empty or cut image that must never pass for a project.
#include <cstdint>
#include <string_view>

#include <string>

#include "platform/expected.h"

namespace project {

// Judges the text of an image for the controller mcuType (McuType): every
// record well formed with a correct checksum, the end-of-file record last,
// the reset vector, the three timing tables (each with its jump) and the
// configuration word present and the one the source sets, and nothing
// outside the controller's program memory but the configuration word. Fails
// with what is wrong, in Russian.
platform::Expected<void> CheckImageIsWhole(std::string_view hexText, std::int32_t mcuType);

// What differs between a configuration word found in an image and the one
// the source sets for the controller mcuType, in words ("сторожевой таймер
// выключен, генератор LP вместо XT"); empty when they are the same.
std::string ConfigWordDifference(std::uint16_t found, std::int32_t mcuType);

}  // namespace project
