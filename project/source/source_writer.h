#pragma once
// Writes IGNITION.ASM, the complete firmware source: a header with the
// settings summary, the controller and configuration lines, the build symbols
// chosen by the settings, the fixed firmware texts and the three timing tables.
// The file is cp1251 with CR LF line ends.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/output_file.h"
#include "project/curves/curve_name.h"
#include "project/curves/curve_state.h"
#include "project/project_folder.h"
#include "project/settings/wizard_settings.h"

namespace project {

// The source as UTF-8 text. `complete` is false when a setting was out of
// range, a curve or its table text was missing or a firmware text was not found; the text then
// lacks the blocks concerned and holds everything else in order.
struct IgnitionSource {
    std::string text;
    bool complete = true;
};

// The lines that open every source, up to "; Конфигурация: ", with localTime
// as the moment it was made.
std::string SourceHeader(const std::tm& localTime);

// What every summary line is indented by in the source's header.
inline constexpr std::string_view kSummaryCommentIndent = ";           ";

// The settings summary as the comment that follows the header: each line
// indented, the summary's final line end giving an indented empty line, then
// a closing rule of hyphens.
std::string SummaryComment(const std::string& summary);

// The line that ends every source.
inline constexpr std::string_view kSourceLastLine = "    END\r\n";

// localTime is the moment written into the header (the caller reads the clock);
// naming is how the summary names the curves (earlier versions' own way, to
// recognise their sources).
IgnitionSource BuildIgnitionSource(const WizardSettings& settings, const WizardCurves& curves, const std::tm& localTime,
                                   CurveNaming naming = CurveNaming::kOwnCurve);

// Creates or truncates the file at path and writes the source into it, in
// cp1251. Returns 1 when the settings were complete and every byte reached the
// disk, 0 otherwise: the file cannot be created (nothing is written), a block
// is left out (the rest is written), or a write or the final close fails.
int WriteIgnitionSource(const std::string& path, const WizardSettings& settings, const WizardCurves& curves,
                        const std::tm& localTime);
// The same into a file the caller has opened (for example created new inside
// a held folder), which it closes; 0 also when the file is not open.
int WriteIgnitionSource(platform::OutputFile& file, const WizardSettings& settings, const WizardCurves& curves,
                        const std::tm& localTime);

// Appends firmware text `number` (215..220) to the file, whole, in cp1251.
// False when the program carries no such text or the write fails.
bool WriteTemplate(platform::OutputFile& file, int number);

}  // namespace project
