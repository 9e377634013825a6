#pragma once
// A running calculator window without a modal loop: tests set its fields,
// click its buttons, press keys and read the output and the message boxes.
// DriveWizard answers the curve wizard while a calculation waits in it.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "calculator/app/calc_app.h"
#include "calculator/app/curve_wizard_dlg.h"
#include "tests/support/message_box_recorder.h"

class CalcFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CCalcApp>();
        dlg = app->CreateMainWindow();
        dlg->show();
        QApplication::processEvents();
    }
    void TearDown() override { app.reset(); }

    void Click(int id) { QTest::mouseClick(dlg->Item<QAbstractButton>(id), Qt::LeftButton); }
    void Calculate() { Click(CCalcDlg::kIdCalculate); }
    void SetShutter(const char* text) { dlg->m_comboShutter->setEditText(QString::fromUtf8(text)); }
    void SetOutput(const char* text) { dlg->m_editResult->setPlainText(QString::fromUtf8(text)); }
    std::string Output() const { return dlg->m_editResult->toPlainText().toStdString(); }

    // Starts a calculation with trigger and, each time the wizard shows a new
    // step, calls onStep once; onStep must end the step (Next or Cancel).
    void DriveWizard(const std::function<void()>& trigger, const std::function<void(CCurveWizardDlg&)>& onStep)
    {
        int answered = -1;
        int idleTicks = 0;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* wizard = dlg->findChild<CCurveWizardDlg*>();
            if (!wizard || !wizard->isVisible() || wizard->m_pData->currentStep == answered) {
                // A step that nobody ends would hang the test: cancel it.
                if (++idleTicks > 5000 && wizard && wizard->isVisible()) {
                    ADD_FAILURE() << "the wizard waits at step " << wizard->m_pData->currentStep;
                    wizard->close();
                }
                return;
            }
            idleTicks = 0;
            answered = wizard->m_pData->currentStep;
            onStep(*wizard);
        });
        timer.start();
        trigger();
    }

    MessageBoxRecorder boxes;
    std::unique_ptr<CCalcApp> app;
    CCalcDlg* dlg = nullptr;
};
