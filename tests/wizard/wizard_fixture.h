#pragma once
// A running wizard frame without a modal loop: tests click its buttons, press
// keys and read back the settings, the caption and the buttons.
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "tests/support/message_box_recorder.h"
#include "wizard/app/master_app.h"
#include "wizard/app/master_dlg.h"
#include "wizard/pages/curve_file_chooser.h"
#include "wizard/pages/project_chooser.h"

// Answers the welcome page's question for an earlier project with `answer`
// (nothing: the user cancelled) and counts the questions.
class FakeProjectChooser : public ProjectChooser {
public:
    std::optional<std::string> ChooseProject(QWidget* owner) override
    {
        (void)owner;
        ++asked;
        return answer;
    }

    std::optional<std::string> answer;
    int asked = 0;
};

// Answers a curve page's question for a file with `answer`, whether the page
// saves or loads, and counts the questions.
class FakeCurveFileChooser : public CurveFileChooser {
public:
    std::optional<std::string> ChooseFileToSave(QWidget* owner) override { return Answer(owner); }
    std::optional<std::string> ChooseFileToLoad(QWidget* owner) override { return Answer(owner); }

    std::optional<std::string> answer;
    int asked = 0;

private:
    std::optional<std::string> Answer(QWidget* owner)
    {
        (void)owner;
        ++asked;
        return answer;
    }
};

class WizardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CMasterApp>("wizard_tests", chooser, curveFiles);
        frame = app->CreateFrame();
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override { app.reset(); }

    QPushButton* Button(int id) const { return frame->Item<QPushButton>(id); }
    void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }
    void Next() { Click(CMasterDlg::kIdNext); }
    void Back() { Click(CMasterDlg::kIdBack); }
    // Walks the frame with its Next and Back buttons, as a user would, until
    // the page is shown.
    void ShowPage(int page)
    {
        while (frame->m_nCurPage < page)
            Next();
        while (frame->m_nCurPage > page)
            Back();
    }
    QString Caption() const { return frame->windowTitle(); }
    QAbstractButton* PageButton(int page, int id) const { return frame->m_apPages[page]->Item<QAbstractButton>(id); }

    MessageBoxRecorder boxes;
    FakeProjectChooser chooser;
    FakeCurveFileChooser curveFiles;
    std::unique_ptr<CMasterApp> app;
    CMasterDlg* frame = nullptr;
};
