#include "wizard/pages/curve_page.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

#include "platform/widgets/dialog_builder.h"
#include "platform/widgets/message_box.h"
#include "project/curves/angle_tables.h"
#include "project/curves/curve_file.h"
#include "project/curves/nearest_options.h"
#include "project/curves/none_rule.h"
#include "project/curves/table_builder.h"

using namespace project;

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

namespace {

constexpr std::uint32_t kListStyle = platform::kVScroll | platform::kTabStop;

// Left edges of the nine angle lists, 1000 ... 10000 rpm.
constexpr std::array<int, kSpeedPointCount> kAngleListX = {40, 74, 106, 140, 172, 206, 238, 272, 313};

// The degree scale left of the graph, top to bottom.
struct ScaleLabel {
    int y;
    const char* text;
};
constexpr ScaleLabel kDegreeLabels[] = {{56, "45"},  {65, "40"},  {75, "35"},  {86, "30"}, {96, "25"},
                                        {105, "20"}, {115, "15"}, {126, "10"}, {136, "5"}, {145, "0"}};

// The speed scale under the graph.
struct SpeedLabel {
    int x, w;
    const char* text;
};
constexpr SpeedLabel kSpeedLabels[] = {{46, 17, "1000"},   {78, 17, "2000"},   {112, 17, "3000"}, {144, 17, "4000"},
                                       {178, 17, "5000"},  {210, 17, "6000"},  {244, 17, "7000"}, {276, 17, "8000"},
                                       {314, 21, "10000"}, {338, 26, "об/мин"}};

}  // namespace

DialogTemplate CurvePageTemplate()
{
    constexpr int kIdPreset = CPage4::kIdPreset, kIdInfo = CPage4::kIdInfo, kIdFirstAngle = CPage4::kIdFirstAngle,
                  kIdGraph = CPage4::kIdGraph, kIdSaveCurve = CPage4::kIdSaveCurve, kIdLoadCurve = CPage4::kIdLoadCurve;
    // clang-format off
    DialogTemplate page{200, 368, 170, "", {
        {kIdPreset, ControlKind::DropDownList, {7, 3, 196, 80}, "", kListStyle},
        {kIdSaveCurve, ControlKind::PushButton, {7, 17, 96, 14}, "Сохранить кривую…", platform::kTabStop},
        {kIdLoadCurve, ControlKind::PushButton, {107, 17, 96, 14}, "Загрузить кривую…", platform::kTabStop},
        {kIdInfo, ControlKind::StaticText, {220, 4, 146, 24}, "Описание"},
        {platform::kNoId, ControlKind::StaticText, {6, 35, 17, 8}, "УОЗ"},
    }};
    // clang-format on
    for (int p = 0; p < kSpeedPointCount; ++p)
        page.controls.push_back(
            {kIdFirstAngle + p, ControlKind::DropDownList, {kAngleListX[p], 33, 32, 125}, "", kListStyle});
    page.controls.push_back({kIdGraph, ControlKind::GroupBox, {18, 44, 345, 113}, ""});
    for (const ScaleLabel& label : kDegreeLabels)
        page.controls.push_back({platform::kNoId, ControlKind::StaticText, {6, label.y, 8, 8}, label.text});
    for (const SpeedLabel& label : kSpeedLabels)
        page.controls.push_back({platform::kNoId, ControlKind::StaticText, {label.x, 161, label.w, 8}, label.text});
    return page;
}

namespace {

// The graph's colours: the curve and its markers in orange, the grid in black.
const QColor kCurveColour(255, 128, 0);
constexpr int kCurvePenWidth = 2;

}  // namespace

CPage4::CPage4(WizardFrame& frame, CurveFileChooser& files)
    : CWizardPage(frame, CurvePageTemplate(), MiddlePageState("")), m_files(files)
{
}

bool CPage4::OnInitDialog()
{
    m_ctlGraph = Item<QGroupBox>(kIdGraph);
    m_cbPreset = Item<QComboBox>(kIdPreset);
    for (int p = 0; p < kSpeedPointCount; ++p)
        m_cbAngle[p] = Item<QComboBox>(kIdFirstAngle + p);
    m_strInfo = m_strDescription;
    // The caption is the frame's, given before the page was created.
    SetFrameState(MiddlePageState(m_strCaption));

    for (int p = 0; p < kSpeedPointCount; ++p)
        for (const char* label : g_SpeedPoints[p].labels)
            m_cbAngle[p]->addItem(platform::Qs(label));
    for (const char* name : g_strPresetNames)
        m_cbPreset->addItem(platform::Qs(name));

    m_cbPreset->setCurrentIndex(m_nInitialPreset);
    ApplyPreset(m_nInitialPreset);
    UpdateCurve();
    SetDlgItemText(kIdInfo, m_strInfo);

    // Only the user's choices notify: selecting an item from code does not.
    for (QComboBox* angle : m_cbAngle)
        connect(angle, &QComboBox::activated, this, &CPage4::OnAngleChange);
    connect(m_cbPreset, &QComboBox::activated, this, &CPage4::OnPresetChange);
    connect(Item<QAbstractButton>(kIdSaveCurve), &QAbstractButton::clicked, this, [this] {
        if (const std::optional<std::string> path = m_files.ChooseFileToSave(this))
            SaveCurve(*path);
    });
    connect(Item<QAbstractButton>(kIdLoadCurve), &QAbstractButton::clicked, this, [this] {
        if (const std::optional<std::string> path = m_files.ChooseFileToLoad(this))
            LoadCurve(*path);
    });
    m_ctlGraph->installEventFilter(this);
    return true;
}

void CPage4::ApplyPreset(int preset)
{
    for (int p = 0; p < kSpeedPointCount; ++p)
        m_cbAngle[p]->setCurrentIndex(g_PresetAngleIndex[preset][p]);
}

std::array<int, kSpeedPointCount> CPage4::ShownAngles() const
{
    std::array<int, kSpeedPointCount> shown{};
    for (int p = 0; p < kSpeedPointCount; ++p)
        shown[p] = m_cbAngle[p]->currentIndex();
    return shown;
}

void CPage4::UpdateCurve()
{
    const std::array<int, kSpeedPointCount> shown = WithNoneRule(ShownAngles());
    // A point after a "нет" point shows "нет" and cannot be changed.
    for (int p = 0; p < kSpeedPointCount; ++p) {
        m_cbAngle[p]->setCurrentIndex(shown[p]);
        m_cbAngle[p]->setEnabled(p == 0 || !IsNoneOption(p - 1, shown[p - 1]));
    }
    m_dAngle = CurveGraphAngles(shown);
}

void CPage4::ShowCurve(const CurveState& curve)
{
    m_cbPreset->setCurrentIndex(curve.m_nPreset);
    for (int p = 0; p < kSpeedPointCount; ++p)
        m_cbAngle[p]->setCurrentIndex(curve.m_nAngleIndex[p]);
    OnAngleChange();
}

void CPage4::SaveCurve(const std::string& path)
{
    if (const platform::Expected<void> saved = WriteCurveFile(path, ShownAngles()); !saved)
        platform::MessageBox(this, saved.error(), "Ошибка", platform::kMbIconStop);
}

void CPage4::LoadCurve(const std::string& path)
{
    const platform::Expected<AskedCurve> asked = ReadCurveFile(path);
    if (!asked) {
        platform::MessageBox(this, asked.error(), "Ошибка", platform::kMbIconStop);
        return;
    }
    const TakenCurve taken = TakeNearestOptions(*asked);
    ShowCurve({taken.preset.value_or(m_cbPreset->currentIndex()), taken.angleIndex, {}});
    if (!taken.changes.empty())
        platform::MessageBox(this, CurveChangesMessage(path, taken.changes), m_strCaption, platform::kMbOk);
}

void CPage4::OnAngleChange()
{
    UpdateCurve();
    repaint();
}

void CPage4::OnPresetChange()
{
    ApplyPreset(m_cbPreset->currentIndex());
    OnAngleChange();
}

int CPage4::OnWizardNext()
{
    m_nPreset = m_cbPreset->currentIndex();
    for (int p = 0; p < kSpeedPointCount; ++p)
        m_nAngleIndex[p] = m_cbAngle[p]->currentIndex();
    m_strTable = BuildTableText(m_nAngleIndex);
    m_pMasterDlg->GoNext();
    return 0;
}

bool CPage4::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_ctlGraph || event->type() != QEvent::Paint)
        return CPropertyPage::eventFilter(watched, event);
    watched->event(event);  // the control paints itself first
    OnPaint();
    return true;
}

void CPage4::OnPaint()
{
    // Positions are in the page's pixels, relative to the frame control.
    const QRect frame = m_ctlGraph->geometry();
    const CurveGraph graph(frame.x(), frame.y(), frame.width(), frame.height(), platform::DialogUnitsOf(font()));
    QPainter painter(m_ctlGraph);
    painter.translate(-frame.topLeft());

    // Grid lines leave out their end pixel, the usual rule for pixel lines.
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 1; i < kGraphPointCount; ++i)
        painter.drawLine(graph.Column(i), graph.Top(), graph.Column(i), graph.Bottom() - 1);
    for (int row : graph.GridRows())
        painter.drawLine(graph.Left(), row, graph.Right() - 1, row);

    // The curve from the start point through every drawn point; a "нет" point
    // is skipped, and since those are the fastest ones the curve ends early.
    painter.setPen(QPen(kCurveColour, kCurvePenWidth));
    QPoint last(graph.Column(0), graph.Row(m_dAngle[0]));
    for (int i = 1; i < kGraphPointCount; ++i) {
        if (m_dAngle[i] == kNoAngle)
            continue;
        const QPoint point(graph.Column(i), graph.Row(m_dAngle[i]));
        painter.drawLine(last, point);
        last = point;
    }

    // A marker covers the five by five pixels around each drawn point.
    for (int i = 1; i < kGraphPointCount; ++i) {
        if (m_dAngle[i] == kNoAngle)
            continue;
        const QPoint point(graph.Column(i), graph.Row(m_dAngle[i]));
        painter.fillRect(QRect(point - QPoint(2, 2), point + QPoint(2, 2)), kCurveColour);
    }
}
