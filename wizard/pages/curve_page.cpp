#include "wizard/pages/curve_page.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/format.h"
#include "platform/widgets/dialog_builder.h"
#include "platform/widgets/message_box.h"
#include "project/curves/angle_tables.h"
#include "project/curves/curve_file.h"
#include "project/curves/curve_name.h"
#include "project/curves/nearest_options.h"
#include "project/curves/none_rule.h"
#include "project/curves/table_builder.h"
#include "wizard/pages/realised_line.h"

using namespace project;

using platform::Quoted;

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
    DialogTemplate page{CPage4::kTemplateId, 368, 196, "", {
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
    // clang-format off
    const ControlTemplate below[] = {
        {CPage4::kIdRealisedInfo, ControlKind::StaticText, {18, 171, 345, 8}, ""},
        {CPage4::kIdCurveName, ControlKind::StaticText, {7, 184, 226, 8}, ""},
        {CPage4::kIdUndo, ControlKind::PushButton, {238, 181, 62, 14}, "Отменить", platform::kTabStop},
        {CPage4::kIdRedo, ControlKind::PushButton, {302, 181, 62, 14}, "Повторить", platform::kTabStop},
    };
    // clang-format on
    page.controls.insert(page.controls.end(), std::begin(below), std::end(below));
    return page;
}

namespace {

// The graph's colours: the curve and its markers in orange, the grid in black;
// the curve the page started from, while the curve differs from it, thin and
// grey beside it.
const QColor kCurveColour(255, 128, 0);
constexpr int kCurvePenWidth = 2;
const QColor kStartColour(150, 150, 150);

// The selected point's focus mark: a dotted square this many pixels from the
// point each way, or, for a "нет" point, standing on the plot's bottom edge.
constexpr int kFocusReach = 5;

// The graph's layers, drawn in this order; positions are in the page's pixels.
void DrawGrid(QPainter& painter, const CurveGraph& graph)
{
    // Grid lines leave out their end pixel, the usual rule for pixel lines.
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 1; i < kGraphPointCount; ++i)
        painter.drawLine(graph.Column(i), graph.Top(), graph.Column(i), graph.Bottom() - 1);
    for (int row : graph.GridRows())
        painter.drawLine(graph.Left(), row, graph.Right() - 1, row);
}

// The curve from the start point through every drawn point; a "нет" point
// is skipped, and since those are the fastest ones the curve ends early.
void DrawCurveLine(QPainter& painter, const CurveGraph& graph, const GraphAngles& angles, const QPen& pen)
{
    painter.setPen(pen);
    QPoint last(graph.Column(0), graph.Row(angles[0]));
    for (int i = 1; i < kGraphPointCount; ++i) {
        if (angles[i] == kNoAngle)
            continue;
        const QPoint point(graph.Column(i), graph.Row(angles[i]));
        painter.drawLine(last, point);
        last = point;
    }
}

// A marker covers the five by five pixels around each drawn point.
void DrawMarkers(QPainter& painter, const CurveGraph& graph, const GraphAngles& angles)
{
    for (int i = 1; i < kGraphPointCount; ++i) {
        if (angles[i] == kNoAngle)
            continue;
        const QPoint point(graph.Column(i), graph.Row(angles[i]));
        painter.fillRect(QRect(point - QPoint(2, 2), point + QPoint(2, 2)), kCurveColour);
    }
}

void DrawFocusMark(QPainter& painter, const CurveGraph& graph, const GraphAngles& angles, int point)
{
    const double angle = angles[point + 1];
    const int x = graph.Column(point + 1);
    const int y = angle == kNoAngle ? graph.Bottom() - 1 - kFocusReach : graph.Row(angle);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(x - kFocusReach, y - kFocusReach), QPoint(x + kFocusReach, y + kFocusReach)));
}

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
    m_history = CurveHistory(StartedCurve(m_nInitialPreset, ShownAngles()));

    // Only the user's choices notify: selecting an item from code does not.
    for (QComboBox* angle : m_cbAngle)
        connect(angle, &QComboBox::activated, this, &CPage4::OnAngleChange);
    connect(m_cbPreset, &QComboBox::activated, this, &CPage4::OnPresetChange);
    // A turn of the wheel over a list the user is not working in would
    // replace the curve unasked.
    m_cbPreset->installEventFilter(this);
    for (QComboBox* angle : m_cbAngle)
        angle->installEventFilter(this);

    // Undo and redo: buttons, the page's context menu and the usual keys,
    // while the page is shown.
    m_undo = new QAction(platform::Qs("Отменить"), this);
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo = new QAction(platform::Qs("Повторить"), this);
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* action : {m_undo, m_redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_undo, &QAction::triggered, this, &CPage4::Undo);
    connect(m_redo, &QAction::triggered, this, &CPage4::Redo);
    connect(Item<QAbstractButton>(kIdUndo), &QAbstractButton::clicked, m_undo, &QAction::trigger);
    connect(Item<QAbstractButton>(kIdRedo), &QAbstractButton::clicked, m_redo, &QAction::trigger);
    UpdateEditing();
    connect(Item<QAbstractButton>(kIdSaveCurve), &QAbstractButton::clicked, this, [this] {
        if (const std::optional<std::string> path = m_files.ChooseFileToSave(this))
            SaveCurve(*path);
    });
    connect(Item<QAbstractButton>(kIdLoadCurve), &QAbstractButton::clicked, this, [this] {
        if (const std::optional<std::string> path = m_files.ChooseFileToLoad(this))
            LoadCurve(*path);
    });
    // The graph takes the keyboard after the lists, for its arrow keys.
    m_ctlGraph->setFocusPolicy(Qt::StrongFocus);
    m_ctlGraph->installEventFilter(this);
    m_realisedRunner = std::make_unique<bench::RealisedAdvanceRunner>(m_realisedDelivery, m_assembler);
    RequestRealised();
    return true;
}

void CPage4::OnShowWindow(bool show)
{
    CWizardPage::OnShowWindow(show);
    if (show)
        RequestRealised();
}

void CPage4::RequestRealised()
{
    if (!m_realisedRunner)
        return;  // still being built
    bench::RealisedRequest request{m_pMasterDlg->Settings(), bench::CurvesByRole(m_pMasterDlg->Curves()), m_role};
    request.curves[static_cast<int>(m_role)] = ShownAngles();
    m_realisedRequest = m_realisedRunner->Request(request);
}

void CPage4::RealisedDelivery::Delivered(std::uint64_t request,
                                         const platform::Expected<bench::RealisedAdvance>& result)
{
    QMetaObject::invokeMethod(
        &m_page, [page = &m_page, request, result] { page->OnRealised(request, result); }, Qt::QueuedConnection);
}

void CPage4::OnRealised(std::uint64_t request, const platform::Expected<bench::RealisedAdvance>& result)
{
    if (request != m_realisedRequest)
        return;  // overtaken while it was on its way
    m_realised = result;
    SetDlgItemText(kIdRealisedInfo, RealisedCaption(result).toStdString());
    m_ctlGraph->update();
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
        m_cbAngle[p]->setEnabled(IsEditablePoint(shown, p));
    }
    m_dAngle = CurveGraphAngles(shown);
}

EditedCurve CPage4::Shown() const
{
    return {m_cbPreset->currentIndex(), ShownAngles(), m_history.Current().start};
}

void CPage4::ShowOptions(const CurveOptions& angleIndex)
{
    for (int p = 0; p < kSpeedPointCount; ++p)
        m_cbAngle[p]->setCurrentIndex(angleIndex[p]);
    UpdateCurve();
    UpdateEditing();
}

void CPage4::Show(const EditedCurve& curve)
{
    m_cbPreset->setCurrentIndex(curve.preset);
    ShowOptions(curve.angleIndex);
}

void CPage4::Record()
{
    m_history.Record(Shown());
    UpdateEditing();
}

void CPage4::UpdateEditing()
{
    m_drag.Follow(ShownAngles());
    m_undo->setEnabled(m_history.CanUndo());
    m_redo->setEnabled(m_history.CanRedo());
    Item<QWidget>(kIdUndo)->setEnabled(m_history.CanUndo());
    Item<QWidget>(kIdRedo)->setEnabled(m_history.CanRedo());
    SetDlgItemText(kIdCurveName, "Кривая: " + CurveName(m_cbPreset->currentIndex(), ShownAngles()));
    RequestRealised();
    repaint();
}

bool CPage4::MayReplace(const CurveOptions& replacement, const std::string& what)
{
    const EditedCurve shown = Shown();
    if (!shown.ChangedByHand() || shown.angleIndex == replacement)
        return true;
    return platform::MessageBox(this, "Заменить изменённую кривую " + what + "?", m_strCaption,
                                platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
}

void CPage4::ShowCurve(const CurveState& curve)
{
    m_history.Record(StartedCurve(curve.m_nPreset, WithNoneRule(curve.m_nAngleIndex)));
    Show(m_history.Current());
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
    if (!MayReplace(taken.angleIndex, "кривой из файла " + Quoted(path)))
        return;
    ShowCurve({taken.preset.value_or(m_cbPreset->currentIndex()), taken.angleIndex, {}});
    if (!taken.changes.empty())
        platform::MessageBox(this, CurveChangesMessage(path, taken.changes), m_strCaption, platform::kMbOk);
}

void CPage4::Undo()
{
    m_drag.Release();
    Record();  // a drag under way ends where it is
    Show(m_history.Undo());
}

void CPage4::Redo()
{
    m_drag.Release();
    Record();
    Show(m_history.Redo());
}

void CPage4::OnAngleChange()
{
    UpdateCurve();
    Record();
}

void CPage4::OnPresetChange()
{
    const int preset = m_cbPreset->currentIndex();
    m_cbPreset->setCurrentIndex(m_history.Current().preset);  // until the user agrees
    if (!MayReplace(g_PresetAngleIndex[preset], "кривой " + Quoted(g_strPresetNames[preset])))
        return;
    ShowCurve({preset, g_PresetAngleIndex[preset], {}});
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

CurveGraph CPage4::Graph() const
{
    // Positions are in the page's pixels, relative to the frame control.
    const QRect frame = m_ctlGraph->geometry();
    return CurveGraph(frame.x(), frame.y(), frame.width(), frame.height(), platform::DialogUnitsOf(font()));
}

bool CPage4::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ctlGraph)
        return OnGraphEvent(event) || CPropertyPage::eventFilter(watched, event);
    if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus())
        return true;  // only the lists filter through here
    return CPropertyPage::eventFilter(watched, event);
}

bool CPage4::OnGraphEvent(QEvent* event)
{
    // The graph's arrow keys and what each does.
    static constexpr std::pair<int, CurveKey> kKeys[] = {{Qt::Key_Up, CurveKey::kUp},
                                                         {Qt::Key_Down, CurveKey::kDown},
                                                         {Qt::Key_Left, CurveKey::kLeft},
                                                         {Qt::Key_Right, CurveKey::kRight}};
    switch (event->type()) {
    case QEvent::Paint:
        static_cast<QObject*>(m_ctlGraph)->event(event);  // the control paints itself first
        OnPaint();
        return true;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_ctlGraph->setFocus(Qt::MouseFocusReason);
        const QPoint at = m_ctlGraph->mapToParent(mouse->position().toPoint());
        if (const std::optional<CurveOptions> moved = m_drag.Press(Graph(), at.x(), at.y(), ShownAngles()))
            ShowOptions(*moved);
        else
            repaint();  // the focus mark
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint at = m_ctlGraph->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (const std::optional<CurveOptions> moved = m_drag.Move(Graph(), at.y(), ShownAngles()))
            ShowOptions(*moved);
        return m_drag.Dragging();
    }
    case QEvent::MouseButtonRelease:
        if (!m_drag.Dragging())
            return false;
        m_drag.Release();
        Record();
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        for (const auto& [code, curveKey] : kKeys) {
            if (key != code)
                continue;
            ShowOptions(m_drag.Key(curveKey, ShownAngles()));
            Record();
            return true;
        }
        return false;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        m_ctlGraph->update();
        return false;
    default:
        return false;
    }
}

void CPage4::OnPaint()
{
    // Layer by layer from the back, each drawn by its own function.
    const CurveGraph graph = Graph();
    QPainter painter(m_ctlGraph);
    painter.translate(-m_ctlGraph->geometry().topLeft());
    DrawGrid(painter, graph);
    if (const EditedCurve shown = Shown(); shown.ChangedByHand())
        DrawCurveLine(painter, graph, CurveGraphAngles(shown.start), QPen(kStartColour, 1));
    if (m_realised && *m_realised)
        DrawRealisedLine(painter, graph, **m_realised);
    DrawCurveLine(painter, graph, m_dAngle, QPen(kCurveColour, kCurvePenWidth));
    DrawMarkers(painter, graph, m_dAngle);
    if (m_ctlGraph->hasFocus())
        DrawFocusMark(painter, graph, m_dAngle, m_drag.Selected());
}
