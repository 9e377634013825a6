#include "wizard/pages/intro_pages.h"

#include "platform/format.h"
#include "platform/widgets/message_box.h"
#include "project/settings/version.h"
#include "project/source/project_reader.h"

using namespace project;

using platform::ControlKind;
using platform::DialogTemplate;

namespace {

const char* const kWelcomeText =
    "Это приложение - мастер создания исходного текста программы\n"
    "для электронного зажигания. Пройдя через несколько страниц\n"
    "вы получите программу настроенную по своим требованиям. Если\n"
    "в директории с данной программой находится также и компилятор\n"
    "MPASM.EXE, то будет создан файл прошивки микроконтроллера.\n"
    "\n"
    "Программа поддерживает до трёх различных характеристик УОЗ и \n"
    "до двух дополнительных функций, включение которых осуществляется\n"
    "замыканием соответствующих выводов на землю (массу).\n"
    "\n"
    "\n"
    "Версия зажигания %s.\n";
const char* const kMcuText =
    "Программа создана для микроконтроллеров фирмы Microchip PIC16F84 и PIC16F628.\n"
    "\n"
    "Маркировка рекомендуемых микроконтроллеров:\n"
    "        PIC16F84-04I/P\n"
    "        PIC16F84-10I/P\n"
    "        PIC16F84A-04I/P\n"
    "        PIC16F84A-20I/P\n"
    "        PIC16F628-04I/P\n"
    "        PIC16F628-20I/P\n"
    "        PIC16F628A-I/P";
const char* const kModulatorText =
    "Может использоваться шторка-модулятор двух конфигураций:\n"
    "   - с активным элементом в виде металлического лепестка в 30°;\n"
    "   - с активным элементом в виде выреза в 30° в металле.\n"
    "\n"
    "Для двухтактных мотоциклов размер активного элемента должен составлять 60°.\n";

// "N строка отличается", "N строки отличаются", "N строк отличаются".
std::string LinesDiffer(std::size_t count)
{
    const std::size_t last = count % 10, lastTwo = count % 100;
    const bool teen = lastTwo >= 11 && lastTwo <= 14;
    const char* const form = !teen && last == 1                ? "строка отличается"
                             : !teen && last >= 2 && last <= 4 ? "строки отличаются"
                                                               : "строк отличаются";
    return std::to_string(count) + " " + form;
}

// Asks whether to go on with the choices of a source edited by hand, naming
// the lines where it departs from what the wizard writes for them.
std::string EditedSourceQuestion(const ProjectSource& source)
{
    const SourceMatch& match = source.match;
    std::string text = "Файл «" + source.file + "» изменён вручную:\n" + LinesDiffer(match.differingLines) +
                       " от того, что мастер записывает для настроек из его заголовка:\n";
    for (const LineDifference& difference : match.firstDifferences)
        text += "\n    строка " + std::to_string(difference.line) + ": " + ShownDifference(difference);
    if (match.differingLines > match.firstDifferences.size())
        text += "\n    и ещё " + std::to_string(match.differingLines - match.firstDifferences.size()) + "…";
    return text +
           "\n\nЕсли продолжить, мастер покажет настройки этого проекта, и кнопка «Готово» создаст по ним\n"
           "новый проект без этих изменений; сам файл останется как есть. Продолжить?";
}

// The three pages share one layout: a picture on the left, the text on the
// right and, on the two choice pages, two radio buttons under the text.
DialogTemplate TextPage(int id, int bitmap, int textHeight, const char* placeholder)
{
    // clang-format off
    return DialogTemplate{id, 368, 170, "", {
        {CIntroPage::kIdText, ControlKind::StaticText, {116, 4, 248, textHeight}, placeholder},
        {platform::kNoId, ControlKind::Bitmap, {4, 4, 0, 0}, "", platform::kStyleNone, bitmap},
    }};
    // clang-format on
}

DialogTemplate ChoicePage(int id, int bitmap, const char* placeholder, const char* first, int firstWidth,
                          const char* second, int secondWidth)
{
    DialogTemplate page = TextPage(id, bitmap, 134, placeholder);
    page.controls.insert(page.controls.begin() + 1,
                         {
                             {CIntroPage::kIdFirst, ControlKind::RadioButton, {120, 144, firstWidth, 10}, first},
                             {CIntroPage::kIdSecond, ControlKind::RadioButton, {120, 156, secondWidth, 10}, second},
                         });
    return page;
}

// The welcome page: its text leaves room below for the button that loads an
// earlier project, at the text's left edge.
DialogTemplate WelcomePage()
{
    DialogTemplate page = TextPage(CPage1::kTemplateId, 211, 140, "Страница 1");
    page.controls.insert(
        page.controls.begin() + 1,
        {CPage1::kIdLoadProject, ControlKind::PushButton, {116, 152, 80, 14}, "Загрузить проект…", platform::kTabStop});
    return page;
}

}  // namespace

CPage1::CPage1(WizardFrame& frame, ProjectChooser& chooser)
    : CIntroPage(frame, WelcomePage(),
                 FrameState{platform::Format("Мастер программы зажигания %s", kVersion), false, true, true, false,
                            FrameButton::Next}),
      m_chooser(chooser)
{
}

bool CPage1::OnInitDialog()
{
    m_strText = platform::Format(kWelcomeText, kVersion);
    SetDlgItemText(kIdText, m_strText);
    QObject::connect(Item<QAbstractButton>(kIdLoadProject), &QAbstractButton::clicked, this,
                     [this] { OnLoadProject(); });
    return true;
}

void CPage1::OnLoadProject()
{
    if (const std::optional<std::string> chosen = m_chooser.ChooseProject(this))
        LoadProject(*chosen);
}

void CPage1::LoadProject(const std::string& folderOrFile)
{
    const ProjectReading reading = ReadProjectSource(folderOrFile);
    if (!reading) {
        platform::MessageBox(this, reading.error(), "Ошибка", platform::kMbIconStop);
        return;
    }
    // A project of the earlier version loads as it is: Finish makes it anew
    // with the mended firmware. Edits by hand would be lost, so the user says.
    if (reading->match.origin == SourceOrigin::kEditedByHand &&
        platform::MessageBox(this, EditedSourceQuestion(*reading), "Проект изменён вручную",
                             platform::kMbYesNo | platform::kMbIconQuestion) != platform::kIdYes)
        return;
    m_pMasterDlg->ApplyProject(reading->choices);
    m_pMasterDlg->GoNext();
}

CChoicePage::CChoicePage(WizardFrame& frame, platform::DialogTemplate dialog, std::string caption,
                         ChoicePageField field, const char* text)
    : CIntroPage(frame, std::move(dialog), MiddlePageState(std::move(caption))), m_field(field), m_text(text)
{
}

std::int32_t& CChoicePage::Field() const
{
    WizardSettings& settings = m_pMasterDlg->Settings();
    return m_field == ChoicePageField::McuType ? settings.McuType : settings.ModulatorType;
}

bool CChoicePage::OnInitDialog()
{
    m_btnFirst = Item<QAbstractButton>(kIdFirst);
    m_btnSecond = Item<QAbstractButton>(kIdSecond);
    Field() = 0;
    m_strText = m_text;
    m_btnFirst->setChecked(true);
    m_btnSecond->setChecked(false);
    SetDlgItemText(kIdText, m_strText);
    QObject::connect(m_btnFirst, &QAbstractButton::clicked, this, [this] { OnClick(0); });
    QObject::connect(m_btnSecond, &QAbstractButton::clicked, this, [this] { OnClick(1); });
    return true;
}

void CChoicePage::OnClick(int value)
{
    Field() = value;
    m_btnFirst->setChecked(value == 0);
    m_btnSecond->setChecked(value == 1);
}

CPage2::CPage2(WizardFrame& frame)
    : CChoicePage(frame,
                  ChoicePage(kTemplateId, 228, "Микроконтроллер", "PIC16F84 и его модификации", 115,
                             "PIC16F628 и его модификации", 119),
                  "Микроконтроллер", ChoicePageField::McuType, kMcuText)
{
}

CPage3::CPage3(WizardFrame& frame)
    : CChoicePage(frame,
                  ChoicePage(kTemplateId, 229, "Конфигурация модулятора", "Активный элемент - металлический лепесток", 171,
                             "Активный элемент - вырез в металле", 144),
                  "Конфигурация шторки-модулятора", ChoicePageField::ModulatorType, kModulatorText)
{
}
