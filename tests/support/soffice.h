#pragma once
// LibreOffice Calc run headless as a user in Russia runs it: a profile of its
// own in a test's folder (fresh on the first run), the Russian locale, so that
// a decimal separator is a comma, and a time limit.
#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"

namespace test_support {

// Why a test that needs it is skipped when it is not installed.
inline constexpr const char* kNoSoffice =
    "LibreOffice Calc (soffice) is not installed (tools/deps.sh installs libreoffice-calc)";

bool SofficeInstalled();

// Runs soffice with these words after its own (--headless and the profile).
CommandRun RunSoffice(const std::filesystem::path& profile, const std::string& arguments);

}  // namespace test_support
