#include "wizard/pages/functions_page.h"

#include <array>

#include "platform/widgets/message_box.h"

using namespace project;

using platform::ControlKind;

const char* const g_strInfoEngineStop =
    "При включении данной функции контроллер прекращает включать катушку зажигания, т.е. двигатель глохнет. "
    "Когда функция отключена, двигатель работает.";
const char* const g_strInfoWarming =
    "При включении данной функции контроллер непреравно даёт искру, с частотой примерно соответствующей "
    "1500 об/мин. Функция полезна если свечи залиты бензином или маслом. Данная функция работает только "
    "когда двигатель остановлен, т.е. нет сигнала с датчика Холла.";
const char* const g_strInfoProtect =
    "При включении данной функции двигатель может работать только на низких оборотах. При превышении "
    "заданых оборотов, двигатель отключается (при этом светодиод постоянно горит) и запустить его можно "
    "только выключив и снова включив зажигание.";
const char* const g_strInfoOverrun =
    "При включении данной функции контроллер ограничивает обороты двигателя на соответствующей частоте, "
    "причем двигатель не глохнет, а за счет пропуска искры перестает набирать обороты. Эта функция может "
    "использоваться при обкатке.";

namespace {

const char* const kIntro =
    "Устройство поддерживает до двух дополнительных функций, включение которых осуществляется замыканием "
    "соответствующих выводов на землю (массу).\n"
    "\n"
    "Дополнительная функция 1 - включается при замыкании на землю вывода FUNC1 и отключается при отключении "
    "FUNC1 от земли.\n"
    "Дополнительная функция 2 - включается при замыкании на землю вывода FUNC2 и отключается при отключении "
    "FUNC2 от земли.";
const char* const kDuplicateMessage = "Выбор двух одинаковых функций не допускается";

// A list entry's position is its FunctionCode; each code has its description.
struct FunctionEntry {
    const char* name;
    const char* info;
};
const std::array<FunctionEntry, 10> kFunctions = {{
    {"Отсутствует", ""},
    {"Двигатель-стоп", g_strInfoEngineStop},
    {"Прогрев свечей зажигания", g_strInfoWarming},
    {"Защита 1500 об/мин", g_strInfoProtect},
    {"Защита 2000 об/мин", g_strInfoProtect},
    {"Ограничение оборотов 3000 об/мин", g_strInfoOverrun},
    {"Ограничение оборотов 3500 об/мин", g_strInfoOverrun},
    {"Ограничение оборотов 4000 об/мин", g_strInfoOverrun},
    {"Ограничение оборотов 5000 об/мин", g_strInfoOverrun},
    {"Ограничение оборотов 6000 об/мин", g_strInfoOverrun},
}};

constexpr std::uint32_t kListStyle = platform::kVScroll | platform::kTabStop;

// clang-format off
const platform::DialogTemplate kFunctionsTemplate{CPage5::kTemplateId, 368, 170, "", {
    {CPage5::kIdIntro, ControlKind::StaticText, {4, 4, 360, 58}, "Дополнительные функции"},
    {platform::kNoId, ControlKind::GroupBox, {4, 69, 181, 97}, "Дополнительная функция 1"},
    {CPage5::kIdFunction1, ControlKind::DropDownList, {9, 81, 170, 77}, "", kListStyle},
    {platform::kNoId, ControlKind::GroupBox, {184, 69, 180, 97}, "Дополнительная функция 2"},
    {CPage5::kIdFunction2, ControlKind::DropDownList, {189, 81, 170, 77}, "", kListStyle},
    {CPage5::kIdInfo1, ControlKind::StaticText, {10, 100, 169, 61}, "Описание функции 1"},
    {CPage5::kIdInfo2, ControlKind::StaticText, {190, 100, 169, 61}, "Описание функции 2"},
}};
// clang-format on

// Fills a list, selects the start code and stores it with its description.
void StartList(QComboBox* list, std::int32_t& field, std::string& info, FunctionCode code)
{
    for (const FunctionEntry& entry : kFunctions)
        list->addItem(QString::fromUtf8(entry.name));
    field = code;
    list->setCurrentIndex(code);
    info = kFunctions[code].info;
}

// Stores the list's selection; without a selection nothing changes.
void TakeSelection(const QComboBox* list, std::int32_t& field, std::string& info)
{
    const int position = list->currentIndex();
    if (position < 0 || position >= static_cast<int>(kFunctions.size()))
        return;
    field = position;
    info = kFunctions[position].info;
}

}  // namespace

CPage5::CPage5(WizardFrame& frame) : CWizardPage(frame, kFunctionsTemplate, MiddlePageState("Дополнительные функции"))
{
}

bool CPage5::OnInitDialog()
{
    m_cbFunction2 = Item<QComboBox>(kIdFunction2);
    m_cbFunction1 = Item<QComboBox>(kIdFunction1);
    m_strIntro = kIntro;
    StartList(m_cbFunction1, m_pMasterDlg->Settings().Function1, m_strFunction1Info, ENGINE_STOP);
    StartList(m_cbFunction2, m_pMasterDlg->Settings().Function2, m_strFunction2Info, WARMING_SPARK);
    UpdateControls();
    QObject::connect(m_cbFunction1, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeFunction1(); });
    QObject::connect(m_cbFunction2, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeFunction2(); });
    return true;
}

void CPage5::OnSelchangeFunction1()
{
    TakeSelection(m_cbFunction1, m_pMasterDlg->Settings().Function1, m_strFunction1Info);
    UpdateControls();
}

void CPage5::OnSelchangeFunction2()
{
    TakeSelection(m_cbFunction2, m_pMasterDlg->Settings().Function2, m_strFunction2Info);
    UpdateControls();
}

void CPage5::ShowFunctions(std::int32_t function1, std::int32_t function2)
{
    // A list notifies only when its selection changes; both are taken either way.
    m_cbFunction1->setCurrentIndex(function1);
    m_cbFunction2->setCurrentIndex(function2);
    OnSelchangeFunction1();
    OnSelchangeFunction2();
}

void CPage5::UpdateControls()
{
    SetDlgItemText(kIdIntro, m_strIntro);
    SetDlgItemText(kIdInfo1, m_strFunction1Info);
    SetDlgItemText(kIdInfo2, m_strFunction2Info);
}

int CPage5::OnWizardNext()
{
    const WizardSettings& settings = m_pMasterDlg->Settings();
    if (!FunctionsAreDistinct(settings)) {
        platform::MessageBox(this, kDuplicateMessage, "Ошибка", platform::kMbIconStop);
        return 0;
    }
    m_pMasterDlg->GoNext();
    return 0;
}
