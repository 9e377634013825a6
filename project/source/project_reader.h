#pragma once
// Reads back the choices that an IGNITION.ASM written by this wizard was made
// from: the settings record and the three curves, recovered from the settings
// summary in the file's header. Only a file whose header and summary the
// wizard itself could have written is read; anything else is refused as a
// whole, with a message that names the file and what is wrong, and yields no
// choices at all. The rest of the file is then compared with the source the
// wizard writes for those choices, and the reading says whether it is that
// source, the one the earlier version wrote, or one edited by hand (and where).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/expected.h"
#include "project/curves/curve_state.h"
#include "project/settings/project_choices.h"
#include "project/source/source_match.h"
#include "project/source/source_writer.h"

namespace project {

// What a source gave: its choices, how it compares with the source the wizard
// writes for them, and the file read (as the messages name it).
struct ProjectSource {
    ProjectChoices choices;
    SourceMatch match;
    std::string file;
};

// The source, or when refused what is wrong, in Russian, naming the file.
using ProjectReading = platform::Expected<ProjectSource>;

// Files larger than this are refused unread: a source of the wizard is a
// small fraction of it.
inline constexpr std::size_t kProjectSourceSizeLimit = 4 * 1024 * 1024;

// Reads a file of a project folder whole, refusing what is not a regular
// file or is larger than kProjectSourceSizeLimit: its bytes, or what is wrong
// with it, in Russian.
platform::Expected<std::string> ReadProjectFileBytes(const std::filesystem::path& file);

// Reads the choices from the summary in the bytes of an IGNITION.ASM as
// written (cp1251, CR LF) and compares the whole file with the source they
// make. fileName is how the message and the reading name the file.
ProjectReading ReadProjectChoices(std::string_view sourceBytes, const std::string& fileName = kSourceFileName);

// Accepts a project folder (reads IGNITION.ASM inside it, whatever the case of
// the name) or the file itself. In a folder the name spelt exactly wins; of
// other spellings there must be only one, since picking one would be a guess.
ProjectReading ReadProjectSource(const std::string& folderOrFile);

}  // namespace project
