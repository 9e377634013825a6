#include "platform/widgets/dialog_builder.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStylePainter>
#include <QSvgRenderer>

#include "platform/widgets/plain_radio_button.h"

namespace platform {
namespace {

constexpr int kIconSize = 32;
constexpr int kTabStopDlu = 32;

// Paints the icon of the window it sits in, so that it shows whatever icon
// the dialog set for itself.
class WindowIconView : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {kIconSize, kIconSize}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        window()->windowIcon().paint(&painter, rect());
    }
};

// A radio button whose text wraps at word boundaries within its rectangle,
// centred beside the mark; a click anywhere on it selects it.
class WrappingRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString label = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_RadioButton, option);
        const QRect textRect = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
        style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, option.palette,
                              isEnabled(), label, QPalette::WindowText);
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QLineEdit* CreateLineEdit(const ControlTemplate& control, QWidget* host)
{
    auto* edit = new QLineEdit(Qs(control.text), host);
    edit->setReadOnly(control.style & kReadOnly);
    if (control.style & kNumber)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QWidget* CreateControl(const ControlTemplate& control, QWidget* host)
{
    const QString text = Qs(control.text);
    switch (control.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, host);
        // No button is a default button: Enter must never press one.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case ControlKind::RadioButton:
        return new PlainRadioButton(text, host);
    case ControlKind::StaticText: {
        auto* label = new QLabel(text, host);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, host);
    case ControlKind::Line: {
        auto* line = new QFrame(host);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    case ControlKind::Bitmap: {
        auto* picture = new QLabel(host);
        picture->setPixmap(BitmapResource(control.resource));
        return picture;
    }
    case ControlKind::DropDownList: {
        auto* combo = new QComboBox(host);
        combo->setMaxVisibleItems(12);
        return combo;
    }
    case ControlKind::Edit:
        return CreateLineEdit(control, host);
    case ControlKind::MultiLineEdit: {
        auto* edit = new QPlainTextEdit(text, host);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setReadOnly(control.style & kReadOnly);
        // Tab stops every 32 dialog units, as in a Windows edit control.
        edit->setTabStopDistance(DialogUnitsOf(host->font()).ToPixelsX(kTabStopDlu));
        return edit;
    }
    case ControlKind::AutoRadioButton:
        return new WrappingRadioButton(text, host);
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(host);
        combo->setEditable(true);
        // Typed text stays in the edit field; it never becomes a list entry.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(12);
        return combo;
    }
    case ControlKind::Icon:
        return new WindowIconView(host);
    }
    return nullptr;
}

QRect PixelRect(const ControlTemplate& control, const DialogUnits& units, const QWidget* widget)
{
    const DluRect& r = control.rect;
    int height = units.ToPixelsY(r.h);
    // A drop-down list's template height is that of its open list; closed it
    // is as tall as the font needs.
    if (control.kind == ControlKind::DropDownList || control.kind == ControlKind::ComboBox)
        height = widget->sizeHint().height();
    // A picture or an icon keeps its own size.
    if (control.kind == ControlKind::Bitmap || control.kind == ControlKind::Icon)
        return QRect(units.ToPixelsX(r.x), units.ToPixelsY(r.y), widget->sizeHint().width(),
                     widget->sizeHint().height());
    return QRect(units.ToPixelsX(r.x), units.ToPixelsY(r.y), units.ToPixelsX(r.w), height);
}

}  // namespace

QFont DialogFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

DialogUnits DialogUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    DialogUnits units;
    units.baseX = DialogUnits::AverageCharWidth(
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")));
    units.baseY = metrics.height();
    return units;
}

void BuildControls(QWidget* host, const DialogTemplate& dialog)
{
    host->setFont(DialogFont());
    host->setProperty("templateId", dialog.id);
    const DialogUnits units = DialogUnitsOf(host->font());
    host->setFixedSize(units.ToPixelsX(dialog.width), units.ToPixelsY(dialog.height));
    for (const ControlTemplate& control : dialog.controls) {
        QWidget* widget = CreateControl(control, host);
        if (control.id != kNoId) {
            widget->setObjectName(QStringLiteral("id%1").arg(control.id));
            widget->setProperty("controlId", control.id);
        }
        widget->setGeometry(PixelRect(control, units, widget));
        if (!control.tip.empty())
            widget->setToolTip(Qs(control.tip));
        widget->setEnabled(!(control.style & kDisabled));
        widget->setFocusPolicy(control.style & kTabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (control.kind == ControlKind::StaticText || control.kind == ControlKind::Bitmap ||
            control.kind == ControlKind::GroupBox || control.kind == ControlKind::Line ||
            control.kind == ControlKind::Icon)
            widget->setFocusPolicy(Qt::NoFocus);
        widget->setVisible(!(control.style & kHidden));
    }
}

QWidget* ControlById(const QWidget* host, int id)
{
    return host->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
}

QPixmap BitmapResource(int number)
{
    QSvgRenderer renderer(QStringLiteral(":/bitmaps/%1.svg").arg(number));
    if (!renderer.isValid())
        return {};
    QPixmap pixmap(renderer.defaultSize());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

}  // namespace platform
