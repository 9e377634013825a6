#pragma once
// The facts of a project folder that the wizard, the bench and the launcher
// share: how the folder is named, the files in it, the assembler beside it,
// and where the firmware image keeps its three timing tables.
#include <array>
#include <cstdint>
#include <string_view>

namespace project {

// Project folders are numbered IGN_0001 ... IGN_9999 in the directory the
// wizard works in.
inline constexpr const char* kProjectFolderFormat = "IGN_%.4i";
// Whether a folder name has that form.
bool IsProjectFolderName(std::string_view name);

// The firmware source, the image the assembler leaves beside it, where the
// assembler's output (both streams) goes, and its debugger file, which is
// removed.
inline constexpr const char* kSourceFileName = "IGNITION.ASM";
inline constexpr const char* kImageFileName = "IGNITION.HEX";
inline constexpr const char* kAssemblerOutputName = "IGNITION.LOG";
inline constexpr const char* kDebuggerFileName = "IGNITION.COD";

// The assembler, looked for in the directory the wizard works in.
inline constexpr const char* kAssemblerName = "MPASM.EXE";

// Program-memory addresses of the three timing tables, one page each.
inline constexpr std::uint32_t kTable1Address = 0x0100;
inline constexpr std::uint32_t kTable2Address = 0x0200;
inline constexpr std::uint32_t kTableDefaultAddress = 0x0300;

// Program memory of each controller in words, by McuType: PIC16F84,
// PIC16F628.
inline constexpr std::array<std::uint32_t, 2> kProgramWords = {1024, 2048};

// The configuration word that the source's __CONFIG line gives each
// controller, by McuType, as the assembler makes it: watchdog on, power-up
// timer on, crystal oscillator (XT), no code protection; on the PIC16F628
// also MCLR, brown-out and low-voltage programming off.
inline constexpr std::array<std::uint16_t, 2> kConfigWords = {0x3FF5, 0x3F05};

}  // namespace project
