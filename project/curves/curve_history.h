#pragma once
// What the curve page has shown, for its undo and redo: every change of its
// curve (a list's choice, a drag, a preset, a loaded file, a project shown) is
// one step. A step holds the preset list's item, the nine options and the
// curve the page started from (the last preset, file or project), so that
// going back also brings back what "changed by hand" is measured against.
#include <array>
#include <cstddef>
#include <vector>

#include "project/curves/curve_state.h"

namespace project {

struct EditedCurve {
    int preset = 0;  // the item the preset list shows
    CurveOptions angleIndex{};
    CurveOptions start{};

    // Whether the user has changed the curve since it was started.
    bool ChangedByHand() const { return angleIndex != start; }
    bool operator==(const EditedCurve&) const = default;
};

// A curve started anew: from a preset, a file or a project.
EditedCurve StartedCurve(int preset, const CurveOptions& angleIndex);

class CurveHistory {
public:
    // So many steps are kept; the oldest go first.
    static constexpr std::size_t kLimit = 1000;

    explicit CurveHistory(const EditedCurve& first);

    const EditedCurve& Current() const { return m_steps[m_at]; }

    // A change to `shown` becomes the newest step and drops the steps that were
    // undone; showing the current step again is no change.
    void Record(const EditedCurve& shown);

    bool CanUndo() const { return m_at > 0; }
    bool CanRedo() const { return m_at + 1 < m_steps.size(); }
    // Each returns the step now current; at either end it stays where it is.
    const EditedCurve& Undo();
    const EditedCurve& Redo();

private:
    std::vector<EditedCurve> m_steps;
    std::size_t m_at = 0;
};

}  // namespace project
