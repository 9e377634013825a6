// The whole wizard, driven like a user from the welcome page to Finish, with
// the gpasm stand-in as the assembler: the source written is the one the
// generation core makes for the choices, and the firmware image is there.
#include <QComboBox>
#include <filesystem>
#include <memory>

#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "tests/wizard/finish_support.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/pages/intro_pages.h"

using namespace project;

namespace {

namespace fs = std::filesystem;

constexpr int kSecondChoice = CIntroPage::kIdSecond;
constexpr int kMcu = CMasterDlg::kPageMcu, kModulator = CMasterDlg::kPageModulator,
              kCurveDefault = CMasterDlg::kPageCurveDefault, kCurve1 = CMasterDlg::kPageCurve1,
              kCurve2 = CMasterDlg::kPageCurve2, kResult = CMasterDlg::kPageResult;

// A curve as the user leaves it: preset and angle indexes; the table follows.
CurveState Curve(int preset, std::array<int, kSpeedPointCount> angles)
{
    CurveState curve;
    curve.m_nPreset = preset;
    curve.m_nAngleIndex = angles;
    curve.m_strTable = BuildTableText(angles);
    return curve;
}

}  // namespace

class EndToEnd : public WizardFixture {
protected:
    void SetUp() override
    {
        inside = std::make_unique<ScopedCurrentDir>(work.path());
        fs::copy_file(MPASM_ADAPTER, work / "MPASM.EXE");
        WizardFixture::SetUp();
    }
    void TearDown() override
    {
        WizardFixture::TearDown();
        inside.reset();
    }

    // Moves a list's selection with the keyboard, one step at a time, as a
    // user does; every step is a choice the page reacts to.
    static void Pick(QComboBox* list, int index)
    {
        list->setFocus();
        while (list->currentIndex() < index)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > index)
            QTest::keyClick(list, Qt::Key_Up);
    }
    QComboBox* CurveList(int page, int point) const
    {
        return static_cast<CPage4*>(frame->m_apPages[page])->m_cbAngle[point];
    }
    QComboBox* PresetList(int page) const { return static_cast<CPage4*>(frame->m_apPages[page])->m_cbPreset; }

    void ExpectProject(const WizardSettings& settings, const CurveState& curveDefault, const CurveState& curve1,
                       const CurveState& curve2)
    {
        EXPECT_EQ(frame->m_nCurPage, kResult);
        Click(CMasterDlg::kIdFinish);
        EXPECT_TRUE(boxes.calls.empty());
        EXPECT_FALSE(frame->isVisible());

        const fs::path project = work.path() / "IGN_0001";
        const std::string written = test_support::ReadWholeFile(project / "IGNITION.ASM");
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written, finish_support::ExpectedSource(written, settings, {&curveDefault, &curve1, &curve2}));
        EXPECT_TRUE(finish_support::WaitFor([&] { return fs::exists(project / "IGNITION.HEX"); }));
        EXPECT_FALSE(fs::exists(project / "IGNITION.COD"));
    }

    TempDir work;
    std::unique_ptr<ScopedCurrentDir> inside;
    finish_support::StandInPrograms programs;
};

TEST_F(EndToEnd, DefaultChoicesGiveTheSourceForTheStartValuesAndItsImage)
{
    ShowPage(kResult);
    ExpectProject({0, 0, ENGINE_STOP, WARMING_SPARK}, Curve(1, g_PresetAngleIndex[1]), Curve(0, g_PresetAngleIndex[0]),
                  Curve(2, g_PresetAngleIndex[2]));
}

TEST_F(EndToEnd, AChangedChoiceOnEveryPageReachesTheSourceAndItsImage)
{
    Next();  // the welcome page offers no choice
    QTest::mouseClick(PageButton(kMcu, kSecondChoice), Qt::LeftButton);
    Next();
    QTest::mouseClick(PageButton(kModulator, kSecondChoice), Qt::LeftButton);
    Next();

    Pick(PresetList(kCurveDefault), 5);
    Next();

    Pick(PresetList(kCurve1), 7);
    std::array<int, kSpeedPointCount> angles1 = g_PresetAngleIndex[7];
    angles1[0] += 1;  // one step further at 1000 rpm
    Pick(CurveList(kCurve1, 0), angles1[0]);
    Next();

    // "нет" at 5000 rpm takes every faster point with it.
    std::array<int, kSpeedPointCount> angles2 = g_PresetAngleIndex[2];
    for (int point = 4; point < kSpeedPointCount; ++point)
        angles2[point] = 0;
    CurveList(kCurve2, 4)->setFocus();
    QTest::keyClick(CurveList(kCurve2, 4), Qt::Key_Home);
    Next();

    Pick(frame->m_pPage5->m_cbFunction1, PROTECT_2000);
    Pick(frame->m_pPage5->m_cbFunction2, OVERRUN_4000);
    Next();

    ExpectProject({1, 1, PROTECT_2000, OVERRUN_4000}, Curve(5, g_PresetAngleIndex[5]), Curve(7, angles1),
                  Curve(2, angles2));
}
