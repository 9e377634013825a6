// Every control of the wizard says what it does in its tooltip: the frame's
// buttons and every page's buttons, lists, radio buttons, edit fields and the
// curve graph. Texts and pictures only show or label something and have none,
// and neither has the separator line. The tip table names no control that no
// page has.
#include <QFrame>
#include <QLabel>
#include <set>
#include <utility>

#include "platform/widgets/dialog_builder.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/pages/control_tips.h"

namespace {

int ControlId(const QWidget* widget)
{
    return widget->property("controlId").isValid() ? widget->property("controlId").toInt() : platform::kNoId;
}

// The rule: every control with an id that the user acts on or reads as a
// control, that is everything but texts, pictures and lines.
bool NeedsTip(const QWidget* control)
{
    if (ControlId(control) == platform::kNoId || qobject_cast<const QLabel*>(control))
        return false;
    const auto* frame = qobject_cast<const QFrame*>(control);
    return !frame || frame->frameShape() != QFrame::HLine;
}

// The controls that a template built into host: its direct children.
QList<QWidget*> ControlsOf(const QWidget* host)
{
    return host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

class ControlTips : public WizardFixture {
protected:
    // The frame and its eight pages, each built from a template.
    std::vector<const QWidget*> Hosts() const
    {
        std::vector<const QWidget*> hosts = {frame};
        hosts.insert(hosts.end(), frame->m_apPages.begin(), frame->m_apPages.end());
        return hosts;
    }
};

}  // namespace

TEST_F(ControlTips, EveryControlOfTheFrameAndOfEveryPageHasOne)
{
    for (const QWidget* host : Hosts()) {
        const int templateId = host->property("templateId").toInt();
        SCOPED_TRACE("template " + std::to_string(templateId));
        int controls = 0;
        for (const QWidget* control : ControlsOf(host)) {
            if (!NeedsTip(control))
                continue;
            ++controls;
            EXPECT_FALSE(control->toolTip().trimmed().isEmpty()) << "control " << ControlId(control);
        }
        EXPECT_GT(controls, 0);  // every page has something to act on
    }
}

TEST_F(ControlTips, EveryTipOfTheTableIsOnItsControl)
{
    std::set<std::pair<int, int>> seen;
    for (const ControlTip& tip : WizardControlTips()) {
        SCOPED_TRACE("template " + std::to_string(tip.templateId) + ", control " + std::to_string(tip.controlId));
        EXPECT_TRUE(seen.insert({tip.templateId, tip.controlId}).second) << "twice in the table";
        int found = 0;
        for (const QWidget* host : Hosts()) {
            if (host->property("templateId").toInt() != tip.templateId)
                continue;
            for (const QWidget* control : ControlsOf(host))
                if (ControlId(control) == tip.controlId) {
                    ++found;
                    EXPECT_TRUE(NeedsTip(control)) << "a text or a picture needs no tip";
                    EXPECT_EQ(control->toolTip(), platform::Qs(tip.text));
                }
        }
        EXPECT_GT(found, 0) << "no page has this control";
    }
}
