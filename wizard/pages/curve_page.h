#pragma once
// The advance-curve page, shown three times by the wizard (default curve,
// curve 1, curve 2): a preset list, nine angle lists (1000 ... 10000 rpm) and
// the curve drawn as a graph. A speed point set to "нет" forces every faster
// point to "нет". Two buttons save the curve shown into a file and load one
// from a file (see project/curves/curve_file.h). Leaving the page with Next
// stores the choices and builds the timing-table text; nothing else touches
// them.
#include <QComboBox>
#include <QGroupBox>
#include <array>
#include <string>

#include "project/curves/curve_graph.h"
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
    static constexpr int kIdPreset = 1107;
    static constexpr int kIdFirstAngle = 1108;  // 1108 ... 1116: 1000 ... 10000 rpm
    static constexpr int kIdGraph = 1118;
    static constexpr int kIdSaveCurve = 1119;
    static constexpr int kIdLoadCurve = 1120;
    static constexpr int kIdInfo = 1121;

    // files asks the user for the file that the two file buttons use.
    CPage4(WizardFrame& frame, CurveFileChooser& files);

    int OnWizardNext() override;

    // Selects preset k's option at each speed point; enables nothing, draws nothing.
    void ApplyPreset(int preset);
    // Applies the "нет" rule to the faster points and recomputes m_dAngle.
    void UpdateCurve();
    // Selects a curve's preset and its nine options, then applies the "нет"
    // rule and redraws, as a choice in a list does. Stores nothing.
    void ShowCurve(const project::CurveState& curve);
    // Writes the curve shown into a file; a failure is shown in a message.
    void SaveCurve(const std::string& path);
    // Reads a curve's file and shows the nearest curve the lists hold, as
    // choices in the lists do; the preset list changes only to a preset with
    // exactly these options. One message lists every point shown other than
    // the file asks. A file that is not a curve changes nothing and is
    // refused with a message that names the line at fault.
    void LoadCurve(const std::string& path);

    // Set by the frame before the page is created.
    std::string m_strCaption;
    std::string m_strDescription;
    int m_nInitialPreset = 0;

    project::GraphAngles m_dAngle{};
    QGroupBox* m_ctlGraph = nullptr;
    QComboBox* m_cbPreset = nullptr;
    std::array<QComboBox*, project::kSpeedPointCount> m_cbAngle{};
    std::string m_strInfo;

protected:
    bool OnInitDialog() override;
    // The graph is drawn over its frame control, right after the control has
    // painted itself, so that the control's shading does not tint it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAngleChange();
    void OnPresetChange();
    void OnPaint();
    std::array<int, project::kSpeedPointCount> ShownAngles() const;

    CurveFileChooser& m_files;
};
