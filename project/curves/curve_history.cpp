#include "project/curves/curve_history.h"

namespace project {

EditedCurve StartedCurve(int preset, const CurveOptions& angleIndex)
{
    return {preset, angleIndex, angleIndex};
}

CurveHistory::CurveHistory(const EditedCurve& first) : m_steps{first} {}

void CurveHistory::Record(const EditedCurve& shown)
{
    if (shown == Current())
        return;
    m_steps.erase(m_steps.begin() + static_cast<std::ptrdiff_t>(m_at) + 1, m_steps.end());
    m_steps.push_back(shown);
    if (m_steps.size() > kLimit)
        m_steps.erase(m_steps.begin());
    m_at = m_steps.size() - 1;
}

const EditedCurve& CurveHistory::Undo()
{
    if (CanUndo())
        --m_at;
    return Current();
}

const EditedCurve& CurveHistory::Redo()
{
    if (CanRedo())
        ++m_at;
    return Current();
}

}  // namespace project
