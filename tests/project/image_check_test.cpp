// The judgement of an image as whole, on the images gpasm makes of real
// generated sources: each is whole, and no part of one cut short passes.
#include <gtest/gtest.h>

#include "project/image_check.h"
#include "project/settings/wizard_settings.h"
#include "tests/project/firmware/firmware_build.h"
#include "tests/support/file_bytes.h"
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
                if (Trimmed(cut) != Trimmed(image))
                    ASSERT_FALSE(CheckImageIsWhole(cut, mcu)) << "cut at " << size;
            }
        }
    }
}

}  // namespace
