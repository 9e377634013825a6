#include "platform/widgets/message_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QString>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

#include "platform/widgets/dialog_builder.h"

namespace platform {
namespace {
std::function<int(const MessageBoxCall&)>& Answerer()
{
    static std::function<int(const MessageBoxCall&)> answerer;
    return answerer;
}

// The room a box leaves on each side of the screen.
constexpr int kScreenMargin = 32;

// The text as its author broke it into lines, each line that is wider than
// `width` broken again: at a space where there is one, anywhere in a word
// (a path, say) where there is none.
QString WrappedText(const QString& text, const QFont& font, int width)
{
    QStringList rows;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& line : text.split(u'\n')) {
        QTextLayout layout(line, font);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList parts;
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLineWidth(width);
            parts << line.mid(row.textStart(), row.textLength());
        }
        layout.endLayout();
        // A space where a line breaks becomes the break.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            if (parts[i].endsWith(u' '))
                parts[i].chop(1);
        rows << (parts.isEmpty() ? QStringList{QString()} : parts);
    }
    return rows.join(u'\n');
}

// A message box that shows its whole text on the screen it opens on: the
// authors' lines as they are while they fit, broken where they are wider
// than the screen, and a text taller than the screen scrolls. The toolkit's
// box sizes itself again when shown, to limits of its own; this one keeps
// the size it chose.
class ScreenFittingBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Lays the text out for `screen`; call once the text and the font are set.
    void FitTo(const QRect& screen);

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        KeepSize();
    }
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            KeepSize();
        return handled;
    }

private:
    void KeepSize()
    {
        if (m_size.isValid())
            setFixedSize(m_size);
    }

    QSize m_size;
};

void ScreenFittingBox::FitTo(const QRect& screen)
{
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!label || !grid)
        return;
    ensurePolished();
    // The text goes into a scroll area in the label's place; with the area
    // as large as the screen, what the box adds around it is the rest.
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    delete grid->replaceWidget(label, area);
    area->setWidget(label);
    area->setFixedSize(screen.size());
    grid->invalidate();
    const QSize around = grid->totalMinimumSize() - screen.size();
    const QSize room = screen.size() - QSize(2 * kScreenMargin, 2 * kScreenMargin) - around;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);

    label->setWordWrap(false);
    label->setText(WrappedText(label->text(), label->font(), room.width() - scrollBar));
    label->setFixedSize(label->sizeHint());
    const bool scrolls = label->height() > room.height();
    area->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A text that scrolls is reached by Tab, so that keys scroll it too.
    area->setFocusPolicy(scrolls ? Qt::TabFocus : Qt::NoFocus);
    area->setFixedSize(label->width() + (scrolls ? scrollBar : 0), std::min(label->height(), room.height()));
    grid->invalidate();
    m_size = grid->totalMinimumSize();
    KeepSize();
}

}  // namespace

void SetMessageBoxAnswerer(std::function<int(const MessageBoxCall&)> answerer)
{
    Answerer() = std::move(answerer);
}

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned style)
{
    if (Answerer())
        return Answerer()(MessageBoxCall{owner, text, caption, style});
    const bool question = (style & kMbYesNo) != 0;
    const QMessageBox::Icon icon = style & kMbIconStop       ? QMessageBox::Critical
                                   : style & kMbIconQuestion ? QMessageBox::Question
                                                             : QMessageBox::NoIcon;
    ScreenFittingBox box(icon, Qs(caption), {}, question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    if (question) {
        // Enter or Escape never changes anything by accident.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    box.setFont(DialogFont());
    box.setTextFormat(Qt::PlainText);  // a message is never markup
    box.setText(Qs(text));
    box.FitTo((owner ? owner->screen() : box.screen())->availableGeometry());
    const int pressed = box.exec();
    return !question ? kIdOk : pressed == QMessageBox::Yes ? kIdYes : kIdNo;
}

}  // namespace platform
