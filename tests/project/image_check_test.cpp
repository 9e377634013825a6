// The judgement of an image as whole, on the images gpasm makes of real
// generated sources: each is whole, and no part of one cut short passes.
#include <gtest/gtest.h>

#include "project/image_check.h"
#include "project/settings/wizard_settings.h"
#include "simulator/intel_hex.h"
#include "tests/project/firmware/firmware_build.h"
#include "tests/support/file_bytes.h"
#include "tests/support/intel_hex_text.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace {

// The image's text up to its last record, without the line ends behind it.
std::string_view Trimmed(std::string_view text)
{
    return text.substr(0, text.find_last_not_of("\r\n") + 1);
}

TEST(ImageCheck, AnImageOfTheWizardsSourceIsWholeAndEveryCutOfItIsNot)
{
    for (const std::int32_t mcu : {0, 1}) {
        SCOPED_TRACE(mcu);
        const TempDir folder;
        const fwtest::BuildRun run = fwtest::WriteAndAssemble(folder.path(), {mcu, 0, ENGINE_STOP, WARMING_SPARK},
                                                              fwtest::DistinctPresetCurves());
        ASSERT_EQ(run.assembler.status, 0) << run.assembler.output;
        const std::string image = test_support::ReadWholeFile(folder.path() / "IGNITION.hex");

        EXPECT_TRUE(CheckImageIsWhole(image, mcu));
        // Cut at each record's start, inside it and just before its line end.
        for (std::size_t start = 0; start < image.size(); start = image.find('\n', start) + 1) {
            const std::size_t end = image.find('\n', start);
            for (const std::size_t size : {start, (start + end) / 2, end - 1}) {
                const std::string_view cut = std::string_view(image).substr(0, size);
                if (Trimmed(cut) != Trimmed(image)) {
                    ASSERT_FALSE(CheckImageIsWhole(cut, mcu)) << "cut at " << size;
                }
            }
        }
    }
}

// A configuration word other than the one the source sets (a watchdog
// switched off, another oscillator, the other controller's word) makes the
// image not the project's, named by what differs.
TEST(ImageCheck, AConfigurationWordOtherThanTheSourcesIsNamed)
{
    const TempDir folder;
    const fwtest::BuildRun run =
        fwtest::WriteAndAssemble(folder.path(), {0, 0, NONE, NONE}, fwtest::DistinctPresetCurves());
    ASSERT_EQ(run.assembler.status, 0) << run.assembler.output;
    const picsim::ProgramWords words = picsim::ReadIntelHexFile(folder / "IGNITION.hex").value();
    ASSERT_EQ(words.at(picsim::kConfigWordAddress), kConfigWords[0]);
    struct Case {
        std::uint16_t word;
        const char* says;
    };
    const Case cases[] = {
        {0x3FF1, "сторожевой таймер выключен"},
        {0x3FF4, "генератор LP вместо XT"},
        {0x3FFD, "таймер включения питания выключен"},
        {0x000D, "другие биты"},
        {kConfigWords[1], "образ собран для другого контроллера, не PIC16F84"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        picsim::ProgramWords changed = words;
        changed[picsim::kConfigWordAddress] = c.word;
        const platform::Expected<void> whole = CheckImageIsWhole(test_support::IntelHexText(changed), 0);
        ASSERT_FALSE(whole);
        EXPECT_NE(whole.error().find("слово конфигурации"), std::string::npos) << whole.error();
        EXPECT_NE(whole.error().find(c.says), std::string::npos) << whole.error();
    }
}

}  // namespace
