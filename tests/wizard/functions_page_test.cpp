// The additional functions page: its two lists, the descriptions that follow
// the choices, the settings written at each choice and the refusal of the
// same function on both pins.
#include <QComboBox>
#include <QLabel>

#include "tests/wizard/wizard_fixture.h"
#include "wizard/pages/functions_page.h"

using namespace project;

namespace {

constexpr int kFunctionsPage = CMasterDlg::kPageFunctions;
constexpr int kResultPage = CMasterDlg::kPageResult;

const char* const kEntries[10] = {
    "Отсутствует",
    "Двигатель-стоп",
    "Прогрев свечей зажигания",
    "Защита 1500 об/мин",
    "Защита 2000 об/мин",
    "Ограничение оборотов 3000 об/мин",
    "Ограничение оборотов 3500 об/мин",
    "Ограничение оборотов 4000 об/мин",
    "Ограничение оборотов 5000 об/мин",
    "Ограничение оборотов 6000 об/мин",
};

const char* const kEngineStop =
    "При включении данной функции контроллер прекращает включать катушку зажигания, т.е. двигатель глохнет. "
    "Когда функция отключена, двигатель работает.";
const char* const kWarming =
    "При включении данной функции контроллер непреравно даёт искру, с частотой примерно соответствующей "
    "1500 об/мин. Функция полезна если свечи залиты бензином или маслом. Данная функция работает только "
    "когда двигатель остановлен, т.е. нет сигнала с датчика Холла.";
const char* const kProtect =
    "При включении данной функции двигатель может работать только на низких оборотах. При превышении "
    "заданых оборотов, двигатель отключается (при этом светодиод постоянно горит) и запустить его можно "
    "только выключив и снова включив зажигание.";
const char* const kOverrun =
    "При включении данной функции контроллер ограничивает обороты двигателя на соответствующей частоте, "
    "причем двигатель не глохнет, а за счет пропуска искры перестает набирать обороты. Эта функция может "
    "использоваться при обкатке.";

}  // namespace

class FunctionsPage : public WizardFixture {
protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        ShowPage(kFunctionsPage);
        page = frame->m_pPage5;
    }
    QComboBox* List(int pin) const { return pin == 1 ? page->m_cbFunction1 : page->m_cbFunction2; }
    QString Info(int pin) const { return page->Item<QLabel>(pin == 1 ? CPage5::kIdInfo1 : CPage5::kIdInfo2)->text(); }
    void Choose(int f1, int f2)
    {
        List(1)->setCurrentIndex(f1);
        List(2)->setCurrentIndex(f2);
    }

    CPage5* page = nullptr;
};

TEST_F(FunctionsPage, FirstDisplayOffersTenFunctionsWithEngineStopAndWarmingChosen)
{
    EXPECT_EQ(Caption(), QString::fromUtf8("Дополнительные функции"));
    for (int pin : {1, 2}) {
        SCOPED_TRACE(pin);
        ASSERT_EQ(List(pin)->count(), 10);
        for (int code = 0; code < 10; ++code)
            EXPECT_EQ(List(pin)->itemText(code), QString::fromUtf8(kEntries[code]));
    }
    EXPECT_EQ(List(1)->currentIndex(), ENGINE_STOP);
    EXPECT_EQ(List(2)->currentIndex(), WARMING_SPARK);
    EXPECT_EQ(app->WizardSettings.Function1, ENGINE_STOP);
    EXPECT_EQ(app->WizardSettings.Function2, WARMING_SPARK);
    EXPECT_EQ(Info(1), QString::fromUtf8(kEngineStop));
    EXPECT_EQ(Info(2), QString::fromUtf8(kWarming));
    const QString intro = page->Item<QLabel>(CPage5::kIdIntro)->text();
    EXPECT_TRUE(intro.startsWith(QString::fromUtf8("Устройство поддерживает до двух дополнительных функций")));
    EXPECT_TRUE(intro.contains(QString::fromUtf8("(массу).\n\nДополнительная функция 1 - включается")));
    EXPECT_TRUE(intro.endsWith(QString::fromUtf8("FUNC2 от земли.")));
}

TEST_F(FunctionsPage, EachChoiceIsStoredWithItsDescriptionAndEqualFunctionsAreRefused)
{
    struct Case {
        int f1, f2;
        const char* info1;
        const char* info2;
        bool passes;
    };
    const Case cases[] = {
        {NONE, NONE, "", "", true},
        {PROTECT_1500, PROTECT_1500, kProtect, kProtect, false},
        {PROTECT_1500, PROTECT_2000, kProtect, kProtect, true},
        {OVERRUN_6000, OVERRUN_6000, kOverrun, kOverrun, false},
        {OVERRUN_3000, NONE, kOverrun, "", true},
        {WARMING_SPARK, ENGINE_STOP, kWarming, kEngineStop, true},
        {ENGINE_STOP, ENGINE_STOP, kEngineStop, kEngineStop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f1 << " and " << c.f2);
        boxes.calls.clear();
        Choose(c.f1, c.f2);
        EXPECT_EQ(app->WizardSettings.Function1, c.f1);
        EXPECT_EQ(app->WizardSettings.Function2, c.f2);
        EXPECT_EQ(Info(1), QString::fromUtf8(c.info1));
        EXPECT_EQ(Info(2), QString::fromUtf8(c.info2));

        Next();
        if (c.passes) {
            EXPECT_TRUE(boxes.calls.empty());
            EXPECT_EQ(frame->m_nCurPage, kResultPage);
            Back();
        } else {
            ASSERT_EQ(boxes.calls.size(), 1u);
            EXPECT_EQ(boxes.calls[0].text, "Выбор двух одинаковых функций не допускается");
            EXPECT_EQ(boxes.calls[0].caption, "Ошибка");
            EXPECT_EQ(boxes.calls[0].style, 0x10u);
            EXPECT_EQ(boxes.calls[0].owner, page);
            EXPECT_EQ(frame->m_nCurPage, kFunctionsPage);
            EXPECT_TRUE(page->isVisible());
        }
        // Neither a refusal nor a visit to the next page changes the choices.
        EXPECT_EQ(List(1)->currentIndex(), c.f1);
        EXPECT_EQ(List(2)->currentIndex(), c.f2);
        EXPECT_EQ(app->WizardSettings.Function1, c.f1);
        EXPECT_EQ(app->WizardSettings.Function2, c.f2);
    }
}

TEST_F(FunctionsPage, AChoiceMadeWithTheKeyboardIsStoredAtOnceAndKeptWhenThePageIsLeft)
{
    List(1)->setFocus();
    QTest::keyClick(List(1), Qt::Key_Down);
    EXPECT_EQ(List(1)->currentIndex(), WARMING_SPARK);
    EXPECT_EQ(app->WizardSettings.Function1, WARMING_SPARK);
    EXPECT_EQ(Info(1), QString::fromUtf8(kWarming));

    // Both pins now warm the plugs: refused, until the second list moves on.
    Next();
    EXPECT_EQ(boxes.calls.size(), 1u);
    QTest::keyClick(List(2), Qt::Key_End);
    EXPECT_EQ(app->WizardSettings.Function2, OVERRUN_6000);

    Back();
    Next();
    EXPECT_EQ(frame->m_nCurPage, kFunctionsPage);
    EXPECT_EQ(List(1)->currentIndex(), WARMING_SPARK);
    EXPECT_EQ(List(2)->currentIndex(), OVERRUN_6000);
    EXPECT_EQ(Info(2), QString::fromUtf8(kOverrun));
    Next();
    EXPECT_EQ(frame->m_nCurPage, kResultPage);
    EXPECT_EQ(boxes.calls.size(), 1u);
}

TEST_F(FunctionsPage, CancelClosesTheWizard)
{
    Click(CMasterDlg::kIdCancel);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->result(), QDialog::Rejected);
}
