#pragma once
// The Finish action without its window: a new numbered project folder in the
// current directory, the firmware source in it, the assembler started on it
// when it lies in the current directory, the folder opened. The caller shows
// the message it returns, if any, and closes the wizard.
#include <ctime>
#include <optional>
#include <string>

#include "platform/shell.h"
#include "wizard/curves/curve_state.h"
#include "wizard/settings/wizard_settings.h"

inline constexpr const char* kFolderFailedMessage = "Не удалось создать директорию для проекта";
inline constexpr const char* kSourceFailedMessage = "Не удалось создать исходный текст программы";
inline constexpr const char* kNoAssemblerMessage =
    "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
    "т.к. отсутствует программа компилятор MPASM.EXE.";

// The assembler, looked for in the current directory, and its parameters; the
// "%s" is the project folder's name. The assembler reads the source path in
// this form, so it stays the same on every system.
inline constexpr const char* kAssemblerName = "MPASM.EXE";
inline constexpr const char* kAssemblerParameters = "/e- /l- /q+ .\\%s\\ignition";

// How long to wait for the written source to appear before giving up.
inline constexpr int kSourceWaitLimitMs = 10000;

// Runs the whole action; localTime goes into the source's header. Returns the
// message of the first failure, or nothing when every step succeeded. A
// failure skips the later file steps; a missing assembler still opens the
// folder. Whatever was created stays.
std::optional<std::string> GenerateProject(platform::Shell& shell, const WizardSettings& settings,
                                           const WizardCurves& curves, const std::tm& localTime);
