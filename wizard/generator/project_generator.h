#pragma once
// The Finish action without its window: a new numbered project folder in the
// current directory, the firmware source in it, the assembler run on it when
// it lies in the current directory, the folder opened. The caller shows the
// message it returns, if any, and closes the wizard.
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/expected.h"
#include "platform/shell.h"
#include "project/curves/curve_state.h"
#include "project/project_folder.h"
#include "project/settings/wizard_settings.h"

inline constexpr const char* kFolderFailedMessage = "Не удалось создать директорию для проекта";
inline constexpr const char* kSourceFailedMessage = "Не удалось создать исходный текст программы";
inline constexpr const char* kNoAssemblerMessage =
    "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
    "т.к. отсутствует программа компилятор MPASM.EXE.";
// The assembler is there but leaves no whole image: it could not be started,
// it ended without the image or with one cut short, or it was still running
// when the wait ended (the "%i" is the wait in seconds).
inline constexpr const char* kAssemblerNotStartedMessage =
    "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
    "т.к. не удалось запустить программу компилятор MPASM.EXE.";
inline constexpr const char* kAssemblerFailedMessage =
    "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
    "т.к. программа компилятор MPASM.EXE завершилась с ошибками.";
// It ended and left an image, but not a whole one (a disk that filled while it
// wrote, say); the "%s" says what is wrong with it.
inline constexpr const char* kImageIncompleteMessage =
    "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
    "т.к. файл IGNITION.HEX неполон: %s.";
inline constexpr const char* kAssemblerStillRunningMessage =
    "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
    "т.к. программа компилятор MPASM.EXE всё ещё работает спустя %i с.";
// Follows those four when the assembler printed anything: the project
// folder's name for the "%s", then the last lines it printed.
inline constexpr const char* kAssemblerOutputHeading = "\n\nПоследние строки вывода компилятора (%s/IGNITION.LOG):\n";
inline constexpr std::size_t kAssemblerOutputLines = 10;

// The assembler's parameters; the "%s" is the project folder's name. The
// assembler reads the source path in this form, so it stays the same on every
// system.
inline constexpr const char* kAssemblerParameters = "/e- /l- /q+ .\\%s\\ignition";

// How long to wait for the written source to appear before giving up.
inline constexpr int kSourceWaitLimitMs = 10000;
// How long to wait for the assembler to end: its Windows original, started
// through wine, can take many seconds on its first start.
inline constexpr int kAssemblerLimitMs = 60000;
// How often to look whether it has ended meanwhile.
inline constexpr int kAssemblerPollMs = 100;

// Runs the whole action; localTime goes into the source's header. Succeeds
// when every step succeeded and the assembler left a whole IGNITION.HEX (read
// back and judged by CheckImageIsWhole); otherwise fails with the message of
// the first failure. A failure skips the later file steps; a missing or
// failing assembler still opens the folder. Whatever was created stays, but
// for a source whose writing failed and an image that is not whole: both are
// removed, so that no half file passes for a whole one.
platform::Expected<void> GenerateProject(platform::Shell& shell, const project::WizardSettings& settings,
                                         const project::WizardCurves& curves, const std::tm& localTime,
                                         int assemblerLimitMs = kAssemblerLimitMs);
