// The widget layer as a user and assistive technology meet it: what each kind
// of control tells a screen reader, message boxes, the question before a save, the toolkit's own texts.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "platform/widgets/dialog_builder.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/save_target.h"
#include "platform/widgets/translations.h"
#include "project/curves/curve_file.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

using platform::ControlKind;

TEST(AccessibleControls, EachKindReportsItsRoleAndItsTextAsItsName)
{
    struct Case {
        ControlKind kind;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {ControlKind::PushButton, QAccessible::Button},           {ControlKind::RadioButton, QAccessible::RadioButton},
        {ControlKind::AutoRadioButton, QAccessible::RadioButton}, {ControlKind::StaticText, QAccessible::StaticText},
        {ControlKind::GroupBox, QAccessible::Grouping},
    };
    platform::DialogTemplate dialog{1, 200, 200, "", {}};
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        dialog.controls.push_back({100 + i, cases[i].kind, {4, 4 + 20 * i, 150, 16}, "Вариант " + std::to_string(i)});
    QWidget host;
    platform::BuildControls(&host, dialog);

    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(platform::ControlById(&host, 100 + i));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), cases[i].role);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8("Вариант %1").arg(i));
    }

    // The radio button that leaves its marks to its owner reports them.
    auto* plain = qobject_cast<QAbstractButton*>(platform::ControlById(&host, 101));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(plain);
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_FALSE(accessible->state().checked);
    plain->setChecked(true);
    EXPECT_TRUE(accessible->state().checked);
}

namespace {

// Runs `show`, which opens a modal message box, and hands the box to `inspect`
// while it is open; the box is closed afterwards if inspect left it open.
void WithOpenMessageBox(const std::function<void()>& show, const std::function<void(QMessageBox&)>& inspect)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        inspect(*box);
        if (box->isVisible())
            box->reject();
    });
    show();
    EXPECT_TRUE(seen) << "no message box was open";
}

}  // namespace

TEST(MessageBoxes, UseTheDialogFontAndKeepTheCallersLines)
{
    // Two lines, each wider than the width at which a box breaks text on its own.
    const std::string text =
        "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX, проверьте папку проекта,\n"
        "т.к. отсутствует программа компилятор MPASM.EXE в текущей директории <проекта>.";
    WithOpenMessageBox([&] { platform::MessageBox(nullptr, text, "Ошибка", platform::kMbIconStop); },
                       [&](QMessageBox& box) {
                           EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Ошибка"));
                           EXPECT_EQ(box.icon(), QMessageBox::Critical);
                           EXPECT_EQ(box.font(), platform::DialogFont());
                           const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                           ASSERT_NE(label, nullptr);
                           // The text as written, markup-like parts included, in exactly two
                           // lines: as tall as the same text in a label that never wraps.
                           QLabel unwrapped(platform::Qs(text));
                           unwrapped.setFont(label->font());
                           unwrapped.setTextFormat(Qt::PlainText);
                           EXPECT_GE(label->width(), unwrapped.sizeHint().width());
                           EXPECT_EQ(label->heightForWidth(label->width()), unwrapped.sizeHint().height());
                           EXPECT_GT(unwrapped.sizeHint().width(), 500);
                           EXPECT_LE(box.width(), box.screen()->availableGeometry().width());
                           EXPECT_EQ(label->text(), platform::Qs(text));
                           EXPECT_EQ(label->textFormat(), Qt::PlainText);
                       });
}

namespace {

// The text without its spaces and line breaks: what a box must show of it,
// wherever it breaks the lines.
QString Printed(const QString& text)
{
    QString printed = text;
    printed.remove(QRegularExpression(QStringLiteral("\\s")));
    return printed;
}

// A refused curve file in a folder whose long name has no space in it.
std::string CurveFileRefusal(const TempDir& dir)
{
    const std::filesystem::path folder =
        dir.path() / (std::string(12, 'x') + "_кривые_для_ИЖ_Юпитер_5_с_двумя_карбюраторами_и_новым_датчиком");
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "кривая_зажигания_осень.csv").string();
    std::ofstream(path) << "об/мин;УОЗ в градусах\n1000\n";
    const platform::Expected<project::AskedCurve> refused = project::ReadCurveFile(path);
    return refused ? std::string() : refused.error();
}

// The box lies on its screen with room to spare and shows every character of
// `text`: no line wider than the label, no line below it, and what the box
// cannot show at once reached by its scroll bar. `breaks`: lines were broken.
void ExpectWholeTextOnScreen(const QMessageBox& box, const std::string& text, bool breaks)
{
    const QRect screen = box.screen()->availableGeometry();
    SCOPED_TRACE(QStringLiteral("screen %1x%2").arg(screen.width()).arg(screen.height()).toStdString());
    EXPECT_TRUE(screen.contains(box.geometry()));
    EXPECT_LE(box.width(), screen.width() - 32);
    EXPECT_LE(box.height(), screen.height() - 32);

    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QString shown = label->text();
    EXPECT_EQ(Printed(shown), Printed(platform::Qs(text)));
    EXPECT_EQ(shown.count(u'\n') > platform::Qs(text).count(u'\n'), breaks);
    const QFontMetrics metrics(label->font());
    for (const QString& line : shown.split(u'\n'))
        EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
    EXPECT_LE(label->heightForWidth(label->width()), label->height());

    const QRect visible = label->visibleRegion().boundingRect();
    EXPECT_TRUE(box.rect().contains(QRect(label->mapTo(&box, visible.topLeft()), visible.size())));
    EXPECT_EQ(visible.width(), label->width());
    const int hidden = label->height() - visible.height();
    if (hidden > 0) {
        const auto* area = box.findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        EXPECT_EQ(area->verticalScrollBar()->maximum(), hidden);
    }
}

}  // namespace

// Whatever the text, the box stays on the screen and shows all of it: lines
// wider than the screen break (a path without spaces too), and a text taller
// than the screen scrolls to its last line.
TEST(MessageBoxes, ShowTheWholeTextWithinTheScreen)
{
    const TempDir dir;
    std::string paragraph, manyLines = "Файл изменён вручную:\n";
    for (int i = 1; i <= 12; ++i)
        paragraph += "При превышении заданых оборотов двигатель отключается, и запустить его можно только так. ";
    for (int i = 1; i <= 120; ++i)
        manyLines += "    строка " + std::to_string(i) + ": retlw   d'" + std::to_string(i) + "' отличается\n";
    const struct {
        const char* name;
        std::string text;
        bool breaks;  // a line is wider than the screen
    } cases[] = {
        {"a refused curve file", CurveFileRefusal(dir), true},
        {"a path without spaces",
         "Не удалось записать «/home/" + std::string(300, 'a') + "/IGN_0001/IGNITION.ASM»: нет места.", true},
        {"a long paragraph", paragraph, true},
        {"many lines", manyLines + "Продолжить?", false},
        {"a short line", "Выбор двух одинаковых функций не допускается", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.text.empty());
        WithOpenMessageBox([&] { platform::MessageBox(nullptr, c.text, "Ошибка", platform::kMbIconStop); },
                           [&](QMessageBox& box) { ExpectWholeTextOnScreen(box, c.text, c.breaks); });
    }
}

// A save goes where the user chose; an existing name only when the user says
// so, and a link's target only when the question named it and the user agreed.
TEST(SaveTargets, AskOnceAboutTheFileThatWillChange)
{
    const TempDir dir;
    const std::string fresh = dir / "new.csv", plain = dir / "plain.csv", link = dir / "link.csv";
    std::ofstream(plain) << "x";
    std::filesystem::create_symlink("plain.csv", link);
    const struct {
        std::string chosen;
        int answer;
        std::optional<std::string> target;
        const char* asks;  // nothing: no question
    } cases[] = {
        {fresh, platform::kIdNo, fresh, nullptr},
        {plain, platform::kIdYes, plain, "уже существует"},
        {plain, platform::kIdNo, std::nullopt, "уже существует"},
        {link, platform::kIdYes, plain, "— ссылка на «"},
        {link, platform::kIdNo, std::nullopt, "— ссылка на «"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen + (c.answer == platform::kIdYes ? " yes" : " no"));
        MessageBoxRecorder boxes;
        boxes.answer = c.answer;
        EXPECT_EQ(platform::ConfirmedSaveTarget(nullptr, c.chosen, "Сохранить"), c.target);
        ASSERT_EQ(boxes.calls.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_NE(boxes.calls[0].text.find(c.asks), std::string::npos) << boxes.calls[0].text;
            if (c.chosen == link)
                EXPECT_NE(boxes.calls[0].text.find("«" + plain + "»?"), std::string::npos) << boxes.calls[0].text;
        }
    }
}

TEST(ToolkitTexts, TextFieldContextMenusSpeakRussian)
{
    if (!QFile::exists(platform::ToolkitTranslationFile()))
        GTEST_SKIP() << "no toolkit translation installed at " << platform::ToolkitTranslationFile().toStdString();
    ASSERT_TRUE(platform::LoadToolkitTranslations());

    QLineEdit line(QStringLiteral("60"));
    QPlainTextEdit text(QStringLiteral("retlw"));
    const std::unique_ptr<QMenu> menus[] = {std::unique_ptr<QMenu>(line.createStandardContextMenu()),
                                            std::unique_ptr<QMenu>(text.createStandardContextMenu())};
    const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    for (const auto& menu : menus) {
        int named = 0;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            ++named;
            EXPECT_TRUE(action->text().contains(cyrillic)) << action->text().toStdString();
        }
        EXPECT_GE(named, 5);  // undo, redo, cut, copy, paste, delete, select all
    }
}
