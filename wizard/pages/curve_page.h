#pragma once
// The advance-curve page, shown three times by the wizard (default curve,
// curve 1, curve 2): a preset list, nine angle lists (1000 ... 10000 rpm) and
// the curve drawn as a graph. A speed point set to "нет" forces every faster
// point to "нет". Two buttons save the curve shown into a file and load one
// from a file (see project/curves/curve_file.h). A point can also be dragged
// on the graph or moved with the arrow keys (project/curves/curve_drag.h);
// every change can be undone and redone (project/curves/curve_history.h),
// and a preset or a file asks before it replaces a curve changed by hand. A
// line under the graph names the curve (project/curves/curve_name.h).
// Beside the curve the graph draws what the engine gets from the firmware
// that Finish would write for every current choice (bench/core/
// realised_advance.h), worked out away from the page after every change.
// Leaving the page with Next stores the choices and builds the timing-table
// text; nothing else touches them.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/core/realised_runner.h"

#include "project/curves/curve_drag.h"
#include "project/curves/curve_graph.h"
#include "project/curves/curve_history.h"
#include "project/curves/curve_state.h"
#include "wizard/pages/curve_file_chooser.h"
#include "wizard/pages/wizard_page.h"

// The page's dialog template: the lists, the file buttons, the graph's frame
// and the scales around it, in dialog units.
platform::DialogTemplate CurvePageTemplate();

// The stored choices and the table text (m_nPreset, m_nAngleIndex,
// m_strTable) come from CurveState, which the summary and the writer read.
class CPage4 : public CWizardPage, public project::CurveState {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 200;
    static constexpr int kIdPreset = 1107;
    static constexpr int kIdFirstAngle = 1108;  // 1108 ... 1116: 1000 ... 10000 rpm
    static constexpr int kIdGraph = 1118;
    static constexpr int kIdSaveCurve = 1119;
    static constexpr int kIdLoadCurve = 1120;
    static constexpr int kIdInfo = 1121;
    static constexpr int kIdRealisedInfo = 1122;  // the realised advance's line under the speed scale
    // Ids that no other page uses either.
    static constexpr int kIdUndo = 1126;
    static constexpr int kIdRedo = 1127;
    static constexpr int kIdCurveName = 1128;

    // files asks the user for the file that the two file buttons use.
    CPage4(WizardFrame& frame, CurveFileChooser& files);

    int OnWizardNext() override;

    // Selects preset k's option at each speed point; enables nothing, draws nothing.
    void ApplyPreset(int preset);
    // Applies the "нет" rule to the faster points and recomputes m_dAngle.
    void UpdateCurve();
    // Selects a curve's preset and its nine options, then applies the "нет"
    // rule and redraws, as a choice in a list does; the curve shown is the
    // page's new start, a step that can be undone. Stores nothing.
    void ShowCurve(const project::CurveState& curve);
    // Writes the curve shown into a file; a failure is shown in a message.
    void SaveCurve(const std::string& path);
    // Reads a curve's file and shows the nearest curve the lists hold, as
    // choices in the lists do; the preset list changes only to a preset with
    // exactly these options. One message lists every point shown other than
    // the file asks. A file that is not a curve changes nothing and is
    // refused with a message that names the line at fault. Over a curve
    // changed by hand the user is asked first.
    void LoadCurve(const std::string& path);
    // Takes back the last change of the curve, or makes it again.
    void Undo();
    void Redo();
    // Where the graph's points lie, in the page's pixels.
    project::CurveGraph Graph() const;

    // Set by the frame before the page is created.
    std::string m_strCaption;
    std::string m_strDescription;
    int m_nInitialPreset = 0;
    bench::CurveRole m_role = bench::CurveRole::Default;
    // The assembler for the realised advance; without one the page says so.
    std::optional<std::filesystem::path> m_assembler;

    project::GraphAngles m_dAngle{};
    QGroupBox* m_ctlGraph = nullptr;
    QComboBox* m_cbPreset = nullptr;
    std::array<QComboBox*, project::kSpeedPointCount> m_cbAngle{};
    std::string m_strInfo;

protected:
    bool OnInitDialog() override;
    // Shown again, the page asks for figures that the other pages' choices
    // may have changed.
    void OnShowWindow(bool show) override;
    // The graph is drawn over its frame control, right after the control has
    // painted itself, so that the control's shading does not tint it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAngleChange();
    void OnPresetChange();
    void OnPaint();
    std::array<int, project::kSpeedPointCount> ShownAngles() const;
    bool OnGraphEvent(QEvent* event);
    // What the page shows now, measured against the start of its current step.
    project::EditedCurve Shown() const;
    // Shows a curve without making a step of it (a drag under way).
    void ShowOptions(const project::CurveOptions& angleIndex);
    // Shows a step of the history.
    void Show(const project::EditedCurve& curve);
    // Makes what is shown a step of the history.
    void Record();
    // Whether `replacement` may replace the curve shown: asks the user first
    // when that curve was changed by hand and would be lost.
    bool MayReplace(const project::CurveOptions& replacement, const std::string& what);
    void UpdateEditing();
    // Asks for the realised advance of what is shown now; the answer comes
    // later, on the page's thread, to OnRealised.
    void RequestRealised();
    void OnRealised(std::uint64_t request, const platform::Expected<bench::RealisedAdvance>& result);

    // Hands the runner's answers over to the page's thread; an answer for a
    // page that is gone is dropped there.
    class RealisedDelivery : public bench::RealisedAdvancePort {
    public:
        explicit RealisedDelivery(CPage4& page) : m_page(page) {}
        void Delivered(std::uint64_t request, const platform::Expected<bench::RealisedAdvance>& result) override;

    private:
        CPage4& m_page;
    };

    CurveFileChooser& m_files;
    project::CurveHistory m_history{project::EditedCurve{}};
    project::CurveDrag m_drag;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    std::uint64_t m_realisedRequest = 0;  // the latest asked for
    std::optional<platform::Expected<bench::RealisedAdvance>> m_realised;
    RealisedDelivery m_realisedDelivery{*this};
    std::unique_ptr<bench::RealisedAdvanceRunner> m_realisedRunner;  // last: stopped before the rest goes
};
