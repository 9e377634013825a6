#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/widgets/dialog_builder.h"
#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "project/source/source_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/pages/intro_pages.h"
#include "wizard/pages/realised_line.h"
#include "wizard/pages/curve_page.h"
#include "wizard/pages/result_page.h"

using namespace project;

namespace {

constexpr int kPreset = CPage4::kIdPreset, kFirstAngle = CPage4::kIdFirstAngle, kGraph = CPage4::kIdGraph,
              kInfo = CPage4::kIdInfo;
constexpr int kPoints = kSpeedPointCount;

using Labels = std::array<const char*, kPoints>;
using Enabled = std::array<bool, kPoints>;
constexpr Enabled kAllEnabled = {true, true, true, true, true, true, true, true, true};

// The presets the tests choose, with the labels they show (1000 rpm first).
struct CurvePreset {
    int index;
    const char* name;
    Labels labels;
};
const CurvePreset kOpposed1{0, "№1 ОППОЗИТ", {"2.2", "12.3", "21.8", "26.3", "27.3", "27.9", "27.5", "нет", "нет"}};
const CurvePreset kOpposed2{1, "№2 ОППОЗИТ", {"3.3", "19.5", "30.5", "35.1", "38.2", "40.7", "40.0", "нет", "нет"}};
const CurvePreset kOpposed3{2, "№3 ОППОЗИТ", {"6.5", "28.2", "39.3", "43.9", "45.5", "45.0", "45.0", "нет", "нет"}};
const CurvePreset kUktus{
    3, "№4 УКТУС 2 (приближённо)", {"9.0", "24.6", "25.1", "33.7", "41.8", "49.3", "нет", "нет", "нет"}};
const CurvePreset kIzh{5, "№6 ИЖ", {"7.6", "12.3", "15.3", "17.6", "18.2", "19.3", "20.0", "20.0", "21.2"}};

// Tells the page that the user picked an item, as the list does on a click.
void Choose(QComboBox* box, int index)
{
    ASSERT_TRUE(box->isEnabled());
    box->setCurrentIndex(index);
    emit box->activated(index);
}

int LineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

class CurvePage : public WizardFixture {
protected:
    CPage4* DefaultCurve() const { return frame->m_pPageCurveDefault; }
    QComboBox* Preset(const CPage4* page) const { return page->Item<QComboBox>(kPreset); }
    QComboBox* Angle(const CPage4* page, int point) const { return page->Item<QComboBox>(kFirstAngle + point); }

    void ShowDefaultCurve() { ShowPage(CMasterDlg::kPageCurveDefault); }
    void ChoosePreset(const CurvePreset& preset) { Choose(Preset(DefaultCurve()), preset.index); }

    void ExpectPoints(const CPage4* page, const Labels& labels, const Enabled& enabled)
    {
        for (int p = 0; p < kPoints; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(Angle(page, p)->currentText(), QString::fromUtf8(labels[p]));
            EXPECT_EQ(Angle(page, p)->isEnabled(), enabled[p]);
        }
    }
};

TEST_F(CurvePage, EachInstanceStartsWithItsPresetDescriptionAndFullLists)
{
    struct Instance {
        CPage4* CMasterDlg::*role;
        const CurveState* WizardCurves::*curve;
        const char* description;
        const CurvePreset& preset;
    };
    const Instance instances[] = {
        {&CMasterDlg::m_pPageCurveDefault, &WizardCurves::curveDefault,
         "Выбирается когда выводы SELECT1 и SELECT2 отключены от земли.", kOpposed2},
        {&CMasterDlg::m_pPageCurve1, &WizardCurves::curve1,
         "Выбирается замыканием вывода SELECT1 на землю, при этом SELECT2 отключен от земли.", kOpposed1},
        {&CMasterDlg::m_pPageCurve2, &WizardCurves::curve2,
         "Выбирается замыканием вывода SELECT2 на землю, при этом состояние SELECT1 не имеет значения.", kOpposed3},
    };
    const int listSizes[kPoints] = {50, 50, 40, 34, 29, 25, 21, 18, 14};
    for (const Instance& instance : instances) {
        const CPage4* page = frame->*instance.role;
        SCOPED_TRACE(instance.preset.name);
        EXPECT_EQ(Preset(page)->currentText(), QString::fromUtf8(instance.preset.name));
        EXPECT_EQ(Preset(page)->count(), 8);
        EXPECT_EQ(page->Item<QLabel>(kInfo)->text(), QString::fromUtf8(instance.description));
        // 7000 rpm has an angle, so 8000 rpm stays open; 10000 rpm follows its "нет".
        Enabled enabled = kAllEnabled;
        enabled[8] = false;
        ExpectPoints(page, instance.preset.labels, enabled);
        for (int p = 0; p < kPoints; ++p)
            EXPECT_EQ(Angle(page, p)->count(), listSizes[p]);
        // Nothing is stored before the page is left with Next.
        EXPECT_TRUE(page->m_strTable.empty());
        EXPECT_EQ(frame->Curves().*instance.curve, static_cast<const CurveState*>(page));
    }
}

TEST_F(CurvePage, NoneCascadesToEveryFasterPointAndAnAngleReopensOnlyTheNextOne)
{
    ShowDefaultCurve();
    CPage4* page = DefaultCurve();
    enum { k1000, k2000, k3000, k4000, k5000, k6000, k7000, k8000, k10000 };
    struct Step {
        const char* what;
        int point;  // -1: choose a preset
        int item;
        Labels labels;
        Enabled enabled;
    };
    // clang-format off
    const Step steps[] = {
        {"5000 to нет", k5000, 0,
         {"3.3", "19.5", "30.5", "35.1", "нет", "нет", "нет", "нет", "нет"},
         {true, true, true, true, true, false, false, false, false}},
        {"5000 back to an angle", k5000, 5,
         {"3.3", "19.5", "30.5", "35.1", "7.3", "нет", "нет", "нет", "нет"},
         {true, true, true, true, true, true, false, false, false}},
        {"6000 to an angle", k6000, 3,
         {"3.3", "19.5", "30.5", "35.1", "7.3", "4.3", "нет", "нет", "нет"},
         {true, true, true, true, true, true, true, false, false}},
        {"a full preset", -1, kIzh.index, kIzh.labels, kAllEnabled},
        {"8000 to нет", k8000, 0,
         {"7.6", "12.3", "15.3", "17.6", "18.2", "19.3", "20.0", "нет", "нет"},
         {true, true, true, true, true, true, true, true, false}},
        {"a preset ending at 6000", -1, kUktus.index, kUktus.labels,
         {true, true, true, true, true, true, true, false, false}},
        {"another full preset", -1, kIzh.index, kIzh.labels, kAllEnabled},
        {"1000 to its first option", k1000, 0,
         {"-1.5", "12.3", "15.3", "17.6", "18.2", "19.3", "20.0", "20.0", "21.2"}, kAllEnabled},
    };
    // clang-format on
    boxes.answer = platform::kIdYes;  // a preset may replace a curve changed by hand
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Choose(step.point < 0 ? Preset(page) : Angle(page, step.point), step.item);
        ExpectPoints(page, step.labels, step.enabled);
    }
    // Choosing angles by hand leaves the last preset chosen in the list.
    EXPECT_EQ(Preset(page)->currentText(), QString::fromUtf8(kIzh.name));
    EXPECT_TRUE(page->m_strTable.empty());
    // Only the two presets chosen over angles changed by hand asked.
    EXPECT_EQ(boxes.calls.size(), 2u);
    for (const platform::MessageBoxCall& box : boxes.calls)
        EXPECT_TRUE(box.text.starts_with("Заменить изменённую кривую")) << box.text;
}

TEST_F(CurvePage, NextStoresTheChoicesAndBuildsTheTableBackAndCancelDoNot)
{
    ShowDefaultCurve();
    CPage4* page = DefaultCurve();
    Next();
    EXPECT_EQ(frame->m_nCurPage, CMasterDlg::kPageCurve1);
    EXPECT_EQ(page->m_nPreset, kOpposed2.index);
    EXPECT_EQ(page->m_nAngleIndex, (std::array<int, kPoints>{11, 27, 28, 24, 22, 20, 17, 0, 0}));
    // Lines of the table of this preset, worked out by hand.
    const std::string table = page->m_strTable;
    EXPECT_EQ(LineCount(table), 240);
    for (const char* line : {"    retlw   .000                ; 0\r\n", "    retlw   .004                ; 24\r\n",
                             "    retlw   .153                ; 166\r\n", "    retlw   .237                ; 237\r\n"})
        EXPECT_NE(table.find(line), std::string::npos) << line;
    EXPECT_TRUE(table.ends_with("    retlw   .238                ; 238\r\n    retlw   .000                ; 239\r\n"));

    // Changing the curve and going Back keeps the stored state.
    Back();
    Choose(Angle(page, 0), 0);
    Choose(Angle(page, 4), 0);
    Back();
    EXPECT_EQ(page->m_strTable, table);
    EXPECT_EQ(page->m_nAngleIndex[0], 11);

    // Next again stores the current state once, not beside the old one.
    Next();
    Next();
    const std::array<int, kPoints> changed = {0, 27, 28, 24, 0, 0, 0, 0, 0};
    EXPECT_EQ(page->m_nAngleIndex, changed);
    EXPECT_EQ(page->m_nPreset, kOpposed2.index);
    EXPECT_EQ(page->m_strTable, BuildTableText(changed));
    EXPECT_EQ(LineCount(page->m_strTable), 240);
    EXPECT_NE(page->m_strTable.find("    retlw   .166                ; 166\r\n"), std::string::npos);
    // "нет" from 5000 rpm: the 4000 rpm point's value holds two entries below its count.
    EXPECT_NE(page->m_strTable.find("    retlw   .013                ; 40\r\n"), std::string::npos);
    EXPECT_NE(page->m_strTable.find("    retlw   .000                ; 38\r\n"), std::string::npos);

    // Cancel ends the wizard without building anything.
    Back();
    Choose(Angle(page, 0), 5);
    Click(CMasterDlg::kIdCancel);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(page->m_nAngleIndex, changed);
    EXPECT_EQ(page->m_strTable, BuildTableText(changed));
}

namespace {

// Colours without their alpha channel.
constexpr QRgb kOrange = 0xFF8000;
constexpr QRgb kBlack = 0x000000;

// The graph as the drawing rules place it, worked out here from the frame
// control's rectangle on its own; the columns come from the graph's geometry,
// whose arithmetic has tests of its own.
struct ExpectedGraph {
    ExpectedGraph(const QRect& frame, const platform::DialogUnits& units)
        : left(frame.x() + 4), top(frame.y() + 9), right(frame.x() + frame.width() - 3),
          bottom(frame.y() + frame.height() - 3), geometry(frame.x(), frame.y(), frame.width(), frame.height(), units)
    {
    }
    int Column(int i) const { return geometry.Column(i); }
    int Row(double angle) const { return static_cast<int>(bottom - (bottom - top) / 100.0 * ((angle + 3) / 0.53)); }
    std::vector<int> GridRows() const
    {
        std::vector<int> rows;
        for (float percent : {5.6603775f, 24.528301f, 43.396225f, 62.264153f, 81.13207f})
            rows.push_back(static_cast<int>(bottom - (bottom - top) / 100.0 * percent));
        return rows;
    }
    int left, top, right, bottom;
    CurveGraph geometry;
};

QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

}  // namespace

TEST_F(CurvePage, GraphHasItsMarkersAndGridLinesWhereTheRulesPutThem)
{
    ShowDefaultCurve();
    CPage4* page = DefaultCurve();
    struct Case {
        const char* what;
        const CurvePreset& preset;
        int angle1000;                       // option at 1000 rpm after the preset, or -1
        std::array<double, kPoints> angles;  // 999: "нет", not drawn
    };
    const Case cases[] = {
        {"ending in нет", kOpposed1, -1, {2.2, 12.3, 21.8, 26.3, 27.3, 27.9, 27.5, 999, 999}},
        {"all points", kIzh, -1, {7.6, 12.3, 15.3, 17.6, 18.2, 19.3, 20.0, 20.0, 21.2}},
        {"1000 rpm below the start point", kUktus, 0, {-1.5, 24.6, 25.1, 33.7, 41.8, 49.3, 999, 999, 999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChoosePreset(c.preset);
        if (c.angle1000 >= 0)
            Choose(Angle(page, 0), c.angle1000);
        const QImage image = page->grab().toImage();
        const ExpectedGraph graph(page->Item<QWidget>(kGraph)->geometry(), platform::DialogUnitsOf(page->font()));
        ASSERT_GT(graph.bottom - graph.top, 100);
        ASSERT_GT(graph.right - graph.left, 300);

        // The curve starts at -1 degree on the start column, with no marker.
        const int startX = graph.Column(0), startY = graph.Row(-1.0);
        EXPECT_EQ(At(image, startX, startY), kOrange);
        for (int y = graph.top; y < graph.bottom; ++y)
            EXPECT_NE(At(image, startX - 3, y), kOrange) << "left of the start at row " << y;

        int lastDrawn = 0;
        for (int i = 1; i <= kPoints; ++i) {
            const int x = graph.Column(i);
            SCOPED_TRACE(i);
            const bool drawn = c.angles[i - 1] != 999;
            const int y = drawn ? graph.Row(c.angles[i - 1]) : graph.bottom;
            // Every grid column runs from the top of the plot to one pixel
            // above its bottom (where no marker covers it: 49.3 degrees
            // touches the top).
            if (y - 2 > graph.top) {
                EXPECT_EQ(At(image, x, graph.top), kBlack);
            }
            EXPECT_EQ(At(image, x, graph.bottom - 1), kBlack);
            EXPECT_NE(At(image, x, graph.top - 1), kBlack);
            EXPECT_NE(At(image, x, graph.bottom), kBlack);
            EXPECT_NE(At(image, x - 1, graph.bottom - 1), kBlack);
            EXPECT_NE(At(image, x + 1, graph.bottom - 1), kBlack);

            if (!drawn) {
                // Not drawn: nothing orange in its column.
                for (int row = graph.top; row < graph.bottom; ++row)
                    EXPECT_NE(At(image, x, row), kOrange) << "row " << row;
                continue;
            }
            lastDrawn = i;
            // The marker covers the five by five pixels around the point.
            EXPECT_GE(y - 2, graph.top - 1);
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    EXPECT_EQ(At(image, x + dx, y + dy), kOrange) << "marker pixel " << dx << "," << dy;
        }
        // The curve ends at the last drawn point.
        for (int x = graph.Column(lastDrawn) + 4; x < graph.right; ++x)
            for (int y = graph.top; y < graph.bottom; ++y)
                ASSERT_NE(At(image, x, y), kOrange) << "at " << x << "," << y;

        // Grid rows of 0 ... 40 degrees span the plot's width, one pixel high.
        for (int row : graph.GridRows()) {
            SCOPED_TRACE(row);
            for (int x : {graph.left, graph.left + 1, graph.right - 1})
                EXPECT_EQ(At(image, x, row), kBlack);
            EXPECT_NE(At(image, graph.left - 1, row), kBlack);
            EXPECT_NE(At(image, graph.right, row), kBlack);
            EXPECT_NE(At(image, graph.left + 1, row - 1), kBlack);
            EXPECT_NE(At(image, graph.left + 1, row + 1), kBlack);
        }
    }
}

namespace {

// Horizontal centres of the speed labels under the graph, 1000 rpm first, in
// dialog units: each label is the static text that names its speed.
std::array<double, kPoints> SpeedLabelCentres(const platform::DialogTemplate& page)
{
    std::array<double, kPoints> centres{};
    for (int p = 0; p < kPoints; ++p) {
        const auto label = std::find_if(page.controls.begin(), page.controls.end(), [p](const auto& control) {
            return control.kind == platform::ControlKind::StaticText &&
                   control.text == std::to_string(g_SpeedPoints[p].rpm);
        });
        EXPECT_NE(label, page.controls.end()) << g_SpeedPoints[p].rpm;
        if (label != page.controls.end())
            centres[p] = label->rect.x + label->rect.w / 2.0;
    }
    return centres;
}

// Every column lies within 6 dialog units of its own label's centre and
// nearer to it than to any other speed label.
void ExpectColumnsAboveLabels(const std::array<double, kPoints>& columns, const std::array<double, kPoints>& labels)
{
    for (int p = 0; p < kPoints; ++p) {
        SCOPED_TRACE(g_SpeedPoints[p].rpm);
        const double own = std::abs(columns[p] - labels[p]);
        EXPECT_LE(own, 6.0) << "column at " << columns[p] << ", label centre at " << labels[p];
        for (int other = 0; other < kPoints; ++other) {
            if (other != p) {
                EXPECT_LT(own, std::abs(columns[p] - labels[other])) << "nearer to " << g_SpeedPoints[other].rpm;
            }
        }
    }
}

}  // namespace

TEST_F(CurvePage, EverySpeedColumnStandsAboveItsLabelWhateverTheFontSize)
{
    const platform::DialogTemplate page = CurvePageTemplate();
    const std::array<double, kPoints> labels = SpeedLabelCentres(page);
    const auto graphFrame = std::find_if(page.controls.begin(), page.controls.end(),
                                         [](const auto& control) { return control.id == kGraph; });
    ASSERT_NE(graphFrame, page.controls.end());
    for (int pixelSize : {10, 12, 16}) {
        SCOPED_TRACE(pixelSize);
        QFont font = platform::DialogFont();
        font.setPixelSize(pixelSize);
        const platform::DialogUnits units = platform::DialogUnitsOf(font);
        const platform::DluRect& r = graphFrame->rect;
        const CurveGraph graph(units.ToPixelsX(r.x), units.ToPixelsY(r.y), units.ToPixelsX(r.w), units.ToPixelsY(r.h),
                               units);
        std::array<double, kPoints> columns{};
        for (int p = 0; p < kPoints; ++p)
            columns[p] = graph.Column(p + 1) / units.PixelsPerUnitX();
        ExpectColumnsAboveLabels(columns, labels);
    }
}

TEST_F(CurvePage, TheDrawnGridColumnsStandAboveTheSpeedLabelsOnThePage)
{
    ShowDefaultCurve();
    CPage4* page = DefaultCurve();
    const QImage image = page->grab().toImage();
    const QRect frameRect = page->Item<QWidget>(kGraph)->geometry();
    const ExpectedGraph graph(frameRect, platform::DialogUnitsOf(page->font()));
    const double pixelsPerUnit = platform::DialogUnitsOf(page->font()).PixelsPerUnitX();

    // The grid's columns, read from the drawing just above the plot's bottom.
    std::vector<double> drawn;
    for (int x = graph.left; x < graph.right; ++x)
        if (At(image, x, graph.bottom - 1) == kBlack)
            drawn.push_back(x / pixelsPerUnit);
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kPoints));

    // The speed labels as the page placed them.
    const QList<QLabel*> found = page->findChildren<QLabel*>();
    std::array<double, kPoints> labels{};
    for (int p = 0; p < kPoints; ++p) {
        const QString speed = QString::number(g_SpeedPoints[p].rpm);
        const auto label =
            std::find_if(found.begin(), found.end(), [&](const QLabel* l) { return l->text() == speed; });
        ASSERT_NE(label, found.end()) << g_SpeedPoints[p].rpm;
        labels[p] = ((*label)->x() + (*label)->width() / 2.0) / pixelsPerUnit;
    }
    std::array<double, kPoints> columns{};
    std::copy(drawn.begin(), drawn.end(), columns.begin());
    ExpectColumnsAboveLabels(columns, labels);
}

namespace {

// A control's name for the failure messages: its id, or its text.
QString ControlName(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return control->objectName();
}

}  // namespace

TEST_F(CurvePage, EveryControlFitsOnThePageAndNoTwoOverlap)
{
    for (const CPage4* page : {frame->m_pPageCurveDefault, frame->m_pPageCurve1, frame->m_pPageCurve2}) {
        SCOPED_TRACE(page->m_strCaption);
        // The graph's frame counts by the area the graph is drawn in: the
        // angle lists stand in the frame's margin above its line.
        const QWidget* graphFrame = page->Item<QWidget>(kGraph);
        const QRect g = graphFrame->geometry();
        const CurveGraph graph(g.x(), g.y(), g.width(), g.height(), platform::DialogUnitsOf(page->font()));
        std::vector<std::pair<const QWidget*, QRect>> placed;
        for (const QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(page->rect().contains(control->geometry())) << ControlName(control).toStdString();
            placed.emplace_back(control, control == graphFrame ? QRect(QPoint(graph.Left(), graph.Top()),
                                                                       QPoint(graph.Right(), graph.Bottom()))
                                                               : control->geometry());
        }
        ASSERT_EQ(placed.size(), CurvePageTemplate().controls.size());
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(placed[i].second.intersects(placed[j].second))
                    << ControlName(placed[i].first).toStdString() << " and "
                    << ControlName(placed[j].first).toStdString();
        // Every text shows whole: a button's with its margins, a static
        // text's within its lines.
        for (const QPushButton* button : page->findChildren<QPushButton*>()) {
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
            EXPECT_LE(button->sizeHint().height(), button->height()) << button->text().toStdString();
        }
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            const QRect needed =
                label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
            EXPECT_LE(needed.height(), label->height()) << label->text().toStdString();
        }
    }
}

namespace {

constexpr int kSave = CPage4::kIdSaveCurve, kLoad = CPage4::kIdLoadCurve;

// What a curve page shows: the preset, the nine lists and the graph.
struct Shown {
    int preset;
    std::array<int, kPoints> angles;
    Enabled enabled;
    GraphAngles graph;

    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "preset " << shown.preset << ", options";
    for (int p = 0; p < kPoints; ++p)
        *out << ' ' << shown.angles[p] << (shown.enabled[p] ? "" : " (off)");
}

std::string CurveFileOf(const Labels& angles)
{
    std::string file = "об/мин;УОЗ\r\n";
    for (int p = 0; p < kPoints; ++p)
        file += std::to_string(g_SpeedPoints[p].rpm) + ";" + angles[p] + "\r\n";
    return file;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

class CurveFiles : public CurvePage {
protected:
    CPage4* Page(int role) const
    {
        return static_cast<CPage4*>(frame->m_apPages[CMasterDlg::kPageCurveDefault + role]);
    }
    Shown ShownOn(const CPage4* page) const
    {
        Shown shown{Preset(page)->currentIndex(), {}, {}, page->m_dAngle};
        for (int p = 0; p < kPoints; ++p) {
            shown.angles[p] = Angle(page, p)->currentIndex();
            shown.enabled[p] = Angle(page, p)->isEnabled();
        }
        return shown;
    }
    // Shows the page and presses one of its file buttons, the chooser
    // answering with `path` (nothing: the user cancelled).
    void Press(int role, int button, std::optional<std::string> path)
    {
        ShowPage(CMasterDlg::kPageCurveDefault + role);
        curveFiles.answer = std::move(path);
        QTest::mouseClick(Page(role)->Item<QPushButton>(button), Qt::LeftButton);
    }

    TempDir dir;
};

TEST_F(CurveFiles, EveryPresetSavedAndLoadedIntoEachCurvePageShowsAsWhenChosenThere)
{
    for (int preset = 0; preset < kPresetCount; ++preset) {
        SCOPED_TRACE(g_strPresetNames[preset]);
        const std::string file = dir / ("preset " + std::to_string(preset + 1) + ".csv");
        const int from = preset % 3;
        ShowPage(CMasterDlg::kPageCurveDefault + from);
        Choose(Preset(Page(from)), preset);
        Press(from, kSave, file);
        for (int role = 0; role < 3; ++role) {
            SCOPED_TRACE(Page(role)->m_strCaption);
            ShowPage(CMasterDlg::kPageCurveDefault + role);
            Choose(Preset(Page(role)), preset);
            const Shown chosen = ShownOn(Page(role));
            Choose(Preset(Page(role)), (preset + 3) % kPresetCount);
            Press(role, kLoad, file);
            EXPECT_EQ(ShownOn(Page(role)), chosen);
        }
    }
    EXPECT_EQ(curveFiles.asked, kPresetCount * 4);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(CurveFiles, LoadingShowsTheNearestOptionsAsAChoiceDoesAndListsEveryChangeInOneMessage)
{
    const std::string file = dir / "curve.csv";
    WriteFile(file, CurveFileOf({"3,45", "19,9", "30,5", "35,1", "нет", "31", "нет", "20", "нет"}));
    // The page holds a curve of its own, chosen by hand after a preset.
    ShowDefaultCurve();
    CPage4* page = DefaultCurve();
    ChoosePreset(kIzh);
    Choose(Angle(page, 0), 0);
    boxes.answer = platform::kIdYes;  // the file may replace it
    Press(0, kLoad, file);

    const Labels taken = {"3.3", "20.2", "30.5", "35.1", "нет", "нет", "нет", "нет", "нет"};
    ExpectPoints(page, taken, {true, true, true, true, true, false, false, false, false});
    // Not a preset's curve: the preset list stays as it was, as after a choice by hand.
    EXPECT_EQ(Preset(page)->currentText(), QString::fromUtf8(kIzh.name));
    EXPECT_EQ(page->m_dAngle, CurveGraphAngles(ShownOn(page).angles));
    ASSERT_EQ(boxes.calls.size(), 2u);  // the question, then the changes
    EXPECT_TRUE(boxes.calls.front().text.starts_with("Заменить изменённую кривую")) << boxes.calls.front().text;
    const platform::MessageBoxCall& box = boxes.calls.back();
    EXPECT_EQ(box.caption, page->m_strCaption);
    EXPECT_EQ(box.style, platform::kMbOk);
    for (const char* change :
         {"1000 об/мин: 3.45 → 3.3", "2000 об/мин: 19.9 → 20.2", "6000 об/мин: 31 → нет", "8000 об/мин: 20 → нет"})
        EXPECT_NE(box.text.find(change), std::string::npos) << change << " in " << box.text;
    for (const char* same : {"\n3000", "\n4000", "\n5000", "\n7000", "\n10000"})
        EXPECT_EQ(box.text.find(same), std::string::npos) << same << " in " << box.text;
    // Nothing is stored before Next.
    EXPECT_TRUE(page->m_strTable.empty());
}

TEST_F(CurveFiles, AFileThatIsNotACurveChangesNothingAndItsMessageNamesTheFileAndTheLine)
{
    const std::string wrongSpeed = dir / "wrong speed.csv", binary = dir / "picture.csv";
    WriteFile(wrongSpeed,
              CurveFileOf({"3,3", "19,5", "30,5", "35,1", "38,2", "40,7", "40,0", "нет", "нет"}) + "12000;нет\r\n");
    WriteFile(binary, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    struct Case {
        std::string file;
        const char* where;  // how the message names the line, if it names one
    };
    const Case cases[] = {{dir / "missing.csv", ""}, {wrongSpeed, "строка 11:"}, {binary, "строка 2: двоичные"}};
    CPage4* page = Page(1);
    ShowPage(CMasterDlg::kPageCurve1);
    Choose(Angle(page, 4), 0);
    const Shown before = ShownOn(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.calls.clear();
        Press(1, kLoad, c.file);
        EXPECT_EQ(ShownOn(page), before);
        ASSERT_EQ(boxes.calls.size(), 1u);
        const platform::MessageBoxCall& box = boxes.calls.front();
        EXPECT_EQ(box.caption, "Ошибка");
        EXPECT_EQ(box.style, platform::kMbIconStop);
        EXPECT_NE(box.text.find("«" + c.file + "»"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.where), std::string::npos) << box.text;
    }
}

TEST_F(CurveFiles, ACancelledDialogDoesNothingAndAFileThatCannotBeMadeIsReported)
{
    const Shown before = ShownOn(Page(2));
    Press(2, kSave, std::nullopt);
    Press(2, kLoad, std::nullopt);
    EXPECT_EQ(curveFiles.asked, 2);
    EXPECT_EQ(ShownOn(Page(2)), before);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    const std::string nowhere = dir / "no folder/curve.csv";
    Press(2, kSave, nowhere);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls.front().caption, "Ошибка");
    EXPECT_EQ(boxes.calls.front().style, platform::kMbIconStop);
    EXPECT_NE(boxes.calls.front().text.find("«" + nowhere + "»"), std::string::npos) << boxes.calls.front().text;
}

TEST_F(CurveFiles, ALoadedCurveLeftAsItIsWritesTheSameSourceAsTheSameCurveChosenByHand)
{
    const std::string file = dir / "curve.csv";
    WriteFile(file, CurveFileOf({"5", "17", "24,4", "30", "33,3", "36", "нет", "40", "нет"}));
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mday = 1;
    const auto source = [&] {
        ShowPage(CMasterDlg::kPageFunctions);  // Next on each curve page stores it
        return BuildIgnitionSource(app->WizardSettings, frame->Curves(), when).text;
    };
    Press(0, kLoad, file);
    ASSERT_EQ(boxes.calls.size(), 1u);  // the lists lack some of the angles
    std::array<int, kPoints> loaded = ShownOn(DefaultCurve()).angles;
    const std::string fromFile = source();

    // The same options chosen one by one, from the preset the page starts with.
    ShowDefaultCurve();
    ChoosePreset(kOpposed2);
    for (int p = 0; p < kPoints; ++p)
        if (Angle(DefaultCurve(), p)->currentIndex() != loaded[p])
            Choose(Angle(DefaultCurve(), p), loaded[p]);
    EXPECT_EQ(ShownOn(DefaultCurve()).angles, loaded);
    EXPECT_EQ(source(), fromFile);
}

namespace {

constexpr int kUndo = CPage4::kIdUndo, kRedo = CPage4::kIdRedo, kCurveName = CPage4::kIdCurveName;

int OptionCount(int point)
{
    return static_cast<int>(g_SpeedPoints[point].labels.size());
}

bool IsNone(int point, int option)
{
    return g_SpeedPoints[point].values[option] == 0;
}

double AngleOf(int point, int option)
{
    return std::strtod(g_SpeedPoints[point].labels[option], nullptr);
}

// A turn of the mouse wheel by one notch towards the user.
void TurnWheel(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

}  // namespace

// The curve page with the frame active, as the user has it: the keys go to
// the focused control and the page's shortcuts work.
class CurveEditing : public CurveFiles {
protected:
    void SetUp() override
    {
        CurveFiles::SetUp();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        ShowDefaultCurve();
    }

    QWidget* GraphBox() const { return DefaultCurve()->Item<QWidget>(kGraph); }
    CurveGraph Graph() const
    {
        const QRect box = GraphBox()->geometry();
        return CurveGraph(box.x(), box.y(), box.width(), box.height(), platform::DialogUnitsOf(DefaultCurve()->font()));
    }
    // A point of the page in the graph control's own pixels, where the mouse events go.
    QPoint OnGraph(int x, int y) const { return QPoint(x, y) - GraphBox()->geometry().topLeft(); }
    void PressAt(int point, int row) { QTest::mousePress(GraphBox(), Qt::LeftButton, {}, OnGraph(Column(point), row)); }
    void MoveTo(int point, int row) { QTest::mouseMove(GraphBox(), OnGraph(Column(point), row)); }
    void ReleaseAt(int point, int row)
    {
        QTest::mouseRelease(GraphBox(), Qt::LeftButton, {}, OnGraph(Column(point), row));
    }
    int Column(int point) const { return Graph().Column(point + 1); }
    // The row of an option's marker.
    int Row(int point, int option) const { return Graph().Row(AngleOf(point, option)); }
    QString CurveNameShown() const { return DefaultCurve()->Item<QLabel>(kCurveName)->text(); }
    bool CanUndo() const { return DefaultCurve()->Item<QWidget>(kUndo)->isEnabled(); }
    bool CanRedo() const { return DefaultCurve()->Item<QWidget>(kRedo)->isEnabled(); }
    void ExpectFollowingNone(const Shown& shown, int point)
    {
        for (int p = point + 1; p < kPoints; ++p) {
            EXPECT_EQ(shown.angles[p], 0) << p;
            EXPECT_FALSE(shown.enabled[p]) << p;
        }
    }
};

TEST_F(CurveEditing, APointOfEachSpeedDraggedWithTheMouseSnapsToEachOfItsOptionsAndItsListFollows)
{
    CPage4* page = DefaultCurve();
    boxes.answer = platform::kIdYes;
    for (int p = 0; p < kPoints; ++p) {
        SCOPED_TRACE(g_SpeedPoints[p].rpm);
        ChoosePreset(kIzh);  // every point has an angle
        const Shown before = ShownOn(page);
        const int firstAngle = IsNone(p, 0) ? 1 : 0;
        PressAt(p, Row(p, before.angles[p]));
        EXPECT_EQ(ShownOn(page), before) << "a press on the marker keeps the point where it is";
        for (int option = firstAngle; option < OptionCount(p); ++option) {
            MoveTo(p, Row(p, option));
            const Shown shown = ShownOn(page);
            ASSERT_EQ(shown.angles[p], option);
            EXPECT_EQ(Angle(page, p)->currentIndex(), option);
            EXPECT_EQ(shown.graph, CurveGraphAngles(shown.angles));
            for (int other = 0; other < kPoints; ++other) {
                if (other != p) {
                    EXPECT_EQ(shown.angles[other], before.angles[other]) << other;
                }
            }
        }
        if (IsNone(p, 0)) {
            // Below the plot a point that offers "нет" takes it, and every faster one follows.
            MoveTo(p, Graph().Bottom() + 20);
            const Shown none = ShownOn(page);
            EXPECT_EQ(none.angles[p], 0);
            EXPECT_EQ(none.graph[p + 1], kNoAngle);
            ExpectFollowingNone(none, p);
            // A point after the "нет" cannot be picked up.
            if (p + 1 < kPoints) {
                ReleaseAt(p, Graph().Bottom() + 20);
                PressAt(p + 1, Row(p + 1, 5));
                MoveTo(p + 1, Row(p + 1, 8));
                EXPECT_EQ(ShownOn(page), none);
            }
        }
        ReleaseAt(p, Graph().Top());
        // The whole drag is one step back.
        const Shown dragged = ShownOn(page);
        page->Undo();
        EXPECT_EQ(ShownOn(page), before);
        page->Redo();
        EXPECT_EQ(ShownOn(page), dragged);
    }
    EXPECT_EQ(boxes.calls.size(), static_cast<std::size_t>(kPoints - 1)) << "each preset over the dragged curve";
}

TEST_F(CurveEditing, TheArrowKeysStepThroughEveryOptionOfEachPointOnTheGraphReachedByTab)
{
    CPage4* page = DefaultCurve();
    ChoosePreset(kIzh);
    // The graph follows the last angle list in the tab order.
    Angle(page, kPoints - 1)->setFocus();
    QTest::keyClick(Angle(page, kPoints - 1), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), GraphBox());
    for (int p = 0; p < kPoints; ++p) {
        SCOPED_TRACE(g_SpeedPoints[p].rpm);
        while (Angle(page, p)->currentIndex() > 0)
            QTest::keyClick(GraphBox(), Qt::Key_Down);
        if (IsNone(p, 0))
            ExpectFollowingNone(ShownOn(page), p);
        for (int option = 1; option < OptionCount(p); ++option) {
            QTest::keyClick(GraphBox(), Qt::Key_Up);
            ASSERT_EQ(Angle(page, p)->currentIndex(), option);
            EXPECT_EQ(page->m_dAngle, CurveGraphAngles(ShownOn(page).angles));
        }
        QTest::keyClick(GraphBox(), Qt::Key_Up);
        EXPECT_EQ(Angle(page, p)->currentIndex(), OptionCount(p) - 1) << "nothing above the last option";
        QTest::keyClick(GraphBox(), Qt::Key_Right);
    }
    // A "нет" at 7000 rpm keeps the selection from the points after it.
    for (int p = kPoints - 1; p > 6; --p)
        QTest::keyClick(GraphBox(), Qt::Key_Left);
    while (Angle(page, 6)->currentIndex() > 0)
        QTest::keyClick(GraphBox(), Qt::Key_Down);
    ExpectFollowingNone(ShownOn(page), 6);
    const Shown none = ShownOn(page);
    QTest::keyClick(GraphBox(), Qt::Key_Right);
    QTest::keyClick(GraphBox(), Qt::Key_Up);
    EXPECT_EQ(ShownOn(page).angles[6], 1) << "still on 7000 rpm";
    EXPECT_EQ(ShownOn(page).angles[7], none.angles[7]);
}

TEST_F(CurveEditing, AFocusMarkShowsTheSelectedPointWhileTheGraphHasTheKeyboard)
{
    CPage4* page = DefaultCurve();
    ChoosePreset(kIzh);
    // The mark's top edge over 3000 rpm, away from the grid rows.
    const int x = Column(2), y = Row(2, ShownOn(page).angles[2]);
    const auto darkOnTopEdge = [&] {
        const QImage image = page->grab().toImage();
        int dark = 0;
        for (int dx = -4; dx <= 4; ++dx)
            dark += qGray(image.pixel(x + dx, y - 5)) < 100 ? 1 : 0;
        return dark;
    };
    GraphBox()->setFocus();
    QTest::keyClick(GraphBox(), Qt::Key_Right);
    QTest::keyClick(GraphBox(), Qt::Key_Right);
    const int focused = darkOnTopEdge();
    Angle(page, 0)->setFocus();
    const int unfocused = darkOnTopEdge();
    EXPECT_GE(focused, 3);
    EXPECT_LT(unfocused, focused);
}

TEST_F(CurveEditing, UndoAndRedoRetraceEveryKindOfChangeBackToTheStartAndForwardAgain)
{
    CPage4* page = DefaultCurve();
    boxes.answer = platform::kIdYes;
    const std::string file = dir / "curve.csv";
    WriteFile(file, CurveFileOf(kOpposed3.labels));
    ProjectChoices project;
    project.curveDefault = {6, g_PresetAngleIndex[6], {}};
    project.curveDefault.m_nAngleIndex[1] = 3;
    project.curve1 = {4, g_PresetAngleIndex[4], {}};
    project.curve2 = {2, g_PresetAngleIndex[2], {}};

    std::vector<Shown> steps = {ShownOn(page)};
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
    const std::function<void()> changes[] = {
        [&] { Choose(Angle(page, 0), 5); },
        [&] {
            PressAt(1, Row(1, ShownOn(page).angles[1]));
            MoveTo(1, Row(1, 40));
            ReleaseAt(1, Row(1, 40));
        },
        [&] { ChoosePreset(kIzh); },
        [&] { QTest::keyClick(GraphBox(), Qt::Key_Down); },
        [&] { Press(0, kLoad, file); },
        [&] { frame->ApplyProject(project); },
        [&] { Choose(Angle(page, 4), 0); },
    };
    for (const auto& change : changes) {
        change();
        steps.push_back(ShownOn(page));
        EXPECT_NE(steps.back(), steps[steps.size() - 2]) << steps.size();
        EXPECT_TRUE(CanUndo());
        EXPECT_FALSE(CanRedo());
    }
    EXPECT_EQ(steps[3].preset, kIzh.index);
    EXPECT_EQ(steps[5].preset, kOpposed3.index);
    EXPECT_EQ(steps[6].preset, 6);

    // Back by the keys, the button and the context menu in turn.
    const QList<QAction*> menu = page->actions();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(page->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(menu[0]->text(), QString::fromUtf8("Отменить"));
    EXPECT_EQ(menu[1]->text(), QString::fromUtf8("Повторить"));
    const std::function<void()> undos[] = {
        [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier); },
        [&] { QTest::mouseClick(page->Item<QPushButton>(kUndo), Qt::LeftButton); },
        [&] { menu[0]->trigger(); },
    };
    for (std::size_t k = steps.size() - 1; k > 0; --k) {
        SCOPED_TRACE(k);
        undos[k % 3]();
        EXPECT_EQ(ShownOn(page), steps[k - 1]);
        EXPECT_TRUE(CanRedo());
    }
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(menu[0]->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ShownOn(page), steps.front());

    const std::function<void()> redos[] = {
        [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier); },
        [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
        [&] { QTest::mouseClick(page->Item<QPushButton>(kRedo), Qt::LeftButton); },
        [&] { menu[1]->trigger(); },
    };
    for (std::size_t k = 1; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        redos[k % 4]();
        EXPECT_EQ(ShownOn(page), steps[k]);
    }
    EXPECT_FALSE(CanRedo());
    EXPECT_FALSE(menu[1]->isEnabled());
    // The other curve pages kept their own history: the project was a step there too.
    EXPECT_TRUE(Page(1)->Item<QWidget>(kUndo)->isEnabled());
    Page(1)->Undo();
    EXPECT_EQ(Preset(Page(1))->currentIndex(), kOpposed1.index);
}

TEST_F(CurveEditing, TheWheelTurnsNoListWithoutTheFocusAndStillTurnsAFocusedOne)
{
    CPage4* page = DefaultCurve();
    Button(CMasterDlg::kIdNext)->setFocus();
    const Shown before = ShownOn(page);
    TurnWheel(Preset(page));
    for (int p = 0; p < kPoints; ++p)
        if (Angle(page, p)->isEnabled())
            TurnWheel(Angle(page, p));
    EXPECT_EQ(ShownOn(page), before);
    EXPECT_FALSE(CanUndo());

    Preset(page)->setFocus();
    TurnWheel(Preset(page));
    EXPECT_EQ(Preset(page)->currentIndex(), kOpposed3.index);
    ExpectPoints(page, kOpposed3.labels, {true, true, true, true, true, true, true, true, false});
    Angle(page, 0)->setFocus();
    TurnWheel(Angle(page, 0));
    EXPECT_EQ(Angle(page, 0)->currentIndex(), g_PresetAngleIndex[kOpposed3.index][0] + 1);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(CurveEditing, APresetOrAFileOverACurveChangedByHandAsksFirstAndNoKeepsTheCurve)
{
    CPage4* page = DefaultCurve();
    const std::string file = dir / "curve.csv";
    WriteFile(file, CurveFileOf(kIzh.labels));
    const Shown start = ShownOn(page);
    const std::function<void()> replacements[] = {
        [&] { ChoosePreset(kOpposed3); },
        [&] { Press(0, kLoad, file); },
    };
    const Labels replaced[] = {kOpposed3.labels, kIzh.labels};
    const std::string named[] = {"«№3 ОППОЗИТ»", "«" + file + "»"};
    for (int r = 0; r < 2; ++r) {
        for (int answer : {platform::kIdNo, platform::kIdYes}) {
            SCOPED_TRACE(named[r] + (answer == platform::kIdYes ? " yes" : " no"));
            while (CanUndo())
                page->Undo();
            Choose(Angle(page, 0), 0);
            const Shown byHand = ShownOn(page);
            boxes.calls.clear();
            boxes.answer = answer;
            replacements[r]();
            ASSERT_EQ(boxes.calls.size(), 1u);
            const platform::MessageBoxCall& question = boxes.calls.front();
            EXPECT_TRUE(question.text.starts_with("Заменить изменённую кривую")) << question.text;
            EXPECT_TRUE(question.text.ends_with("?")) << question.text;
            EXPECT_NE(question.text.find(named[r]), std::string::npos) << question.text;
            EXPECT_EQ(question.caption, page->m_strCaption);
            EXPECT_EQ(question.style, platform::kMbYesNo | platform::kMbIconQuestion);
            if (answer == platform::kIdNo) {
                // The curve and the preset list stay as they were, and nothing is a step.
                EXPECT_EQ(ShownOn(page), byHand);
                page->Undo();
                EXPECT_EQ(ShownOn(page), start);
            } else {
                ExpectPoints(page, replaced[r], ShownOn(page).enabled);
                page->Undo();
                EXPECT_EQ(ShownOn(page), byHand);
            }
        }
    }
    // Over a curve as its preset, a file or a project left it, nothing is asked.
    while (CanUndo())
        page->Undo();
    boxes.calls.clear();
    ChoosePreset(kOpposed3);
    Press(0, kLoad, file);
    ChoosePreset(kOpposed1);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(CurveEditing, ACurveChangedFromItsPresetIsNamedTheUsersOwnHereAndInTheSummary)
{
    CPage4* page = DefaultCurve();
    EXPECT_EQ(CurveNameShown(), QString::fromUtf8("Кривая: №2 ОППОЗИТ"));
    Choose(Angle(page, 2), 3);
    EXPECT_EQ(CurveNameShown(), QString::fromUtf8("Кривая: своя (от №2 ОППОЗИТ)"));
    // The preset's own options again: its name again, the list's items as they were.
    Choose(Angle(page, 2), g_PresetAngleIndex[kOpposed2.index][2]);
    EXPECT_EQ(CurveNameShown(), QString::fromUtf8("Кривая: №2 ОППОЗИТ"));
    Choose(Angle(page, 2), 3);
    for (int k = 0; k < kPresetCount; ++k)
        EXPECT_EQ(Preset(page)->itemText(k), QString::fromUtf8(g_strPresetNames[k]));

    ShowPage(CMasterDlg::kPageResult);
    const QString summary =
        frame->m_apPages[CMasterDlg::kPageResult]->Item<QPlainTextEdit>(CPage6::kIdSummary)->toPlainText();
    EXPECT_TRUE(summary.contains(QString::fromUtf8("график по умолчанию - своя (от №2 ОППОЗИТ)")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QString::fromUtf8("график 1 - №1 ОППОЗИТ"))) << summary.toStdString();
}

TEST_F(CurveEditing, TheStartCurveIsDrawnThinAndGreyBesideACurveChangedByHand)
{
    CPage4* page = DefaultCurve();
    const auto greyInColumn = [&](int point, int option) {
        const QImage image = page->grab().toImage();
        const int row = Row(point, option);
        int grey = 0;
        for (int y = row - 1; y <= row + 1; ++y) {
            const QRgb pixel = image.pixel(Column(point), y) & 0xFFFFFF;
            grey +=
                qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) > 80 && qRed(pixel) < 200
                    ? 1
                    : 0;
        }
        return grey;
    };
    const int start1000 = ShownOn(page).angles[0];
    EXPECT_EQ(greyInColumn(0, start1000), 0);
    Choose(Angle(page, 0), 45);
    EXPECT_GT(greyInColumn(0, start1000), 0) << "the start's point at 1000 rpm";
    // Back where it started, the grey curve goes.
    Choose(Angle(page, 0), start1000);
    EXPECT_EQ(greyInColumn(0, start1000), 0);
}

TEST_F(CurveEditing, TheTallerPageFitsTheFrameAboveItsButtonsAndTheFrameFitsTheScreen)
{
    const QWidget* separator = frame->Item<QWidget>(CMasterDlg::kIdSeparator);
    for (const platform::CPropertyPage* page : frame->m_apPages)
        EXPECT_LE(page->geometry().bottom(), separator->geometry().top());
    for (int id : {CMasterDlg::kIdBack, CMasterDlg::kIdNext, CMasterDlg::kIdCancel})
        EXPECT_GT(Button(id)->geometry().top(), separator->geometry().bottom()) << id;
    EXPECT_LE(frame->frameGeometry().width(), 1024);
    EXPECT_LE(frame->frameGeometry().height(), 768);
    // The line reserved under the speed scale is empty for now.
    EXPECT_TRUE(DefaultCurve()->Item<QLabel>(CPage4::kIdRealisedInfo)->text().isEmpty());
}

// The engine's realised advance beside the curve: the page asks for it after
// every change and draws what arrives, without waiting for it.
class RealisedOnPage : public CurvePage {
protected:
    QString Caption(const CPage4* page) const { return page->Item<QLabel>(CPage4::kIdRealisedInfo)->text(); }

    // The figures worked out here for what the frame holds now, the page's
    // curve as shown.
    QString Expected(const CPage4* page)
    {
        bench::RealisedRequest request{frame->Settings(), bench::CurvesByRole(frame->Curves()), page->m_role};
        for (int p = 0; p < kPoints; ++p)
            request.curves[static_cast<int>(page->m_role)][p] = Angle(page, p)->currentIndex();
        return RealisedCaption(calculator.Compute(request));
    }

    // Whether the graph shows a pixel of the realised line's colour.
    static bool DrawsTheLine(CPage4* page)
    {
        const QImage image = page->m_ctlGraph->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == kRealisedLineColour)
                    return true;
        return false;
    }

    bench::RealisedAdvanceCalculator calculator{bench::FindAssembler()};
};

// Long enough for an assembly and a run under the sanitizers.
constexpr int kRealisedWaitMs = 60000;

TEST_F(RealisedOnPage, ShowsTheEnginesFiguresForEveryCurrentChoiceAndFollowsEachChange)
{
    ASSERT_TRUE(bench::FindAssembler()) << "gpasm is needed on the search path";
    ShowDefaultCurve();
    CPage4* page = DefaultCurve();
    const QString first = Expected(page);
    QTRY_COMPARE_WITH_TIMEOUT(Caption(page), first, kRealisedWaitMs);
    EXPECT_TRUE(Caption(page).startsWith(QString::fromUtf8("Расчёт двигателя: наибольшее расхождение"))) << Caption(page).toStdString();
    EXPECT_TRUE(DrawsTheLine(page));

    // A list, then the chip on another page: each gives its own figures.
    Choose(Angle(page, 6), Angle(page, 6)->count() - 1);
    const QString changed = Expected(page);
    ASSERT_NE(changed, first);
    QTRY_COMPARE_WITH_TIMEOUT(Caption(page), changed, kRealisedWaitMs);

    ShowPage(CMasterDlg::kPageMcu);
    QTest::mouseClick(PageButton(CMasterDlg::kPageMcu, CIntroPage::kIdSecond), Qt::LeftButton);
    ASSERT_EQ(frame->Settings().McuType, 1);
    ShowDefaultCurve();
    const QString otherChip = Expected(page);
    QTRY_COMPARE_WITH_TIMEOUT(Caption(page), otherChip, kRealisedWaitMs);
}

// Without the assembler on the search path the page says why it draws no line.
class RealisedWithoutAssembler : public RealisedOnPage {
protected:
    void SetUp() override
    {
        path = std::getenv("PATH");
        setenv("PATH", empty.path().c_str(), 1);
        RealisedOnPage::SetUp();
    }
    void TearDown() override
    {
        RealisedOnPage::TearDown();
        setenv("PATH", path.c_str(), 1);
    }

    std::string path;
    TempDir empty;
};

TEST_F(RealisedWithoutAssembler, SaysThatTheAssemblerIsMissingAndDrawsNoLine)
{
    ShowDefaultCurve();
    CPage4* page = DefaultCurve();
    QTRY_VERIFY_WITH_TIMEOUT(!Caption(page).isEmpty(), kRealisedWaitMs);
    EXPECT_TRUE(Caption(page).contains(QString::fromUtf8("не найден ассемблер gpasm"))) << Caption(page).toStdString();
    EXPECT_FALSE(DrawsTheLine(page));
}
