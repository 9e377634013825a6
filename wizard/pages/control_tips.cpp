#include "wizard/pages/control_tips.h"

#include "platform/format.h"
#include "project/curves/angle_tables.h"
#include "project/curves/none_rule.h"
#include "wizard/pages/curve_page.h"
#include "wizard/pages/functions_page.h"
#include "wizard/pages/intro_pages.h"
#include "wizard/pages/result_page.h"

namespace {

// The templates: the frame and its pages.
constexpr int kFrame = WizardFrame::kTemplateId, kWelcome = CPage1::kTemplateId, kMcu = CPage2::kTemplateId,
              kModulator = CPage3::kTemplateId, kCurve = CPage4::kTemplateId, kFunctions = CPage5::kTemplateId,
              kResult = CPage6::kTemplateId;
constexpr int kIdBack = WizardFrame::kIdBack, kIdNext = WizardFrame::kIdNext, kIdCancel = WizardFrame::kIdCancel,
              kIdFinish = WizardFrame::kIdFinish;

// clang-format off
const ControlTip kFixedTips[] = {
    {kFrame, kIdBack, "Вернуться на предыдущую страницу; выбранное на страницах не теряется"},
    {kFrame, kIdNext, "Перейти к следующей странице мастера"},
    {kFrame, kIdCancel, "Закрыть мастер, ничего не создавая"},
    {kFrame, kIdFinish,
     "Создать проект: новую папку IGN_nnnn с исходным текстом IGNITION.ASM и, если рядом есть "
     "компилятор MPASM.EXE, с прошивкой IGNITION.HEX; затем мастер закроется"},

    {kWelcome, CPage1::kIdLoadProject,
     "Открыть созданный раньше проект (папку IGN_nnnn или её IGNITION.ASM): мастер покажет его "
     "настройки на всех страницах, а «Готово» создаст по ним новый проект, не трогая старый"},

    {kMcu, CIntroPage::kIdFirst,
     "Прошивка для PIC16F84 или PIC16F84A (маркировка вроде PIC16F84-04I/P, PIC16F84A-20I/P)"},
    {kMcu, CIntroPage::kIdSecond,
     "Прошивка для PIC16F628 или PIC16F628A; при запуске она выключает его компараторы, "
     "чтобы выводы порта A работали как у PIC16F84"},

    {kModulator, CIntroPage::kIdFirst,
     "Активный элемент шторки — металлический лепесток 30° (у двухтактных — 60°): прошивка "
     "отсчитывает момент искры от входа лепестка в зазор датчика Холла"},
    {kModulator, CIntroPage::kIdSecond,
     "Активный элемент шторки — вырез 30° в металле (у двухтактных — 60°): прошивка отсчитывает "
     "момент искры от входа выреза в зазор датчика Холла"},

    {kCurve, CPage4::kIdPreset,
     "Готовая кривая для распространённых двигателей: ставит углы во всех девяти точках, "
     "после чего любую точку можно изменить вручную"},
    {kCurve, CPage4::kIdGraph,
     "Кривая опережения зажигания (оранжевая) и то, что двигатель получит от прошивки (синяя, "
     "красный круг — точка вне допуска стенда); серая — кривая до ваших изменений. Точку можно "
     "перетащить мышью вверх или вниз; стрелки ↑/↓ меняют угол выбранной точки, ←/→ выбирают соседнюю"},
    {kCurve, CPage4::kIdUndo, "Отменить последнее изменение кривой (Ctrl+Z)"},
    {kCurve, CPage4::kIdRedo, "Повторить отменённое изменение кривой (Ctrl+Y или Ctrl+Shift+Z)"},
    {kCurve, CPage4::kIdSaveCurve,
     "Записать показанную кривую в файл CSV (обороты;угол), который открывается в электронной "
     "таблице и загружается на любой из трёх страниц кривых"},
    {kCurve, CPage4::kIdLoadCurve,
     "Загрузить кривую из файла CSV: в каждой точке встанет ближайший угол из списка, "
     "а о точках, где он не равен углу из файла, мастер скажет"},

    {kFunctions, CPage5::kIdFunction1,
     "Функция, которая включается замыканием вывода FUNC1 на землю (массу) и выключается, "
     "когда вывод отключён; что она делает — под списком"},
    {kFunctions, CPage5::kIdFunction2,
     "Функция вывода FUNC2: включается, пока он замкнут на землю (массу); должна отличаться "
     "от функции FUNC1, если это не «Отсутствует»"},

    {kResult, CPage6::kIdSummary,
     "Все выбранные настройки; они же будут в начале IGNITION.ASM. Изменить их можно, "
     "вернувшись кнопкой «< Назад»"},
};

// The angle lists of the curve page share one text; a sentence is added where
// a point offers "нет" and where a "нет" below it locks the list.
const char* const kAngleTip =
    "Угол опережения зажигания при %d об/мин: за сколько градусов поворота коленчатого вала до "
    "верхней мёртвой точки проскакивает искра. В списке только углы, которые прошивка даёт точно "
    "при шаге своего таймера 60 мкс.";
const char* const kSlowestAngleTip = " Угол -1.5 — искра при выходе активного элемента из датчика.";
const char* const kNoneAngleTip =
    " «нет» — без искры по таймеру: искра при выходе активного элемента из датчика, около верхней "
    "мёртвой точки; тогда и на всех больших оборотах «нет».";
const char* const kLockedAngleTip = " Пока на меньших оборотах стоит «нет», список недоступен.";
// clang-format on

std::vector<ControlTip> BuildTips()
{
    std::vector<ControlTip> tips(std::begin(kFixedTips), std::end(kFixedTips));
    for (int p = 0; p < project::kSpeedPointCount; ++p) {
        std::string text = platform::Format(kAngleTip, project::g_SpeedPoints[p].rpm);
        if (p == 0)
            text += kSlowestAngleTip;
        if (project::OffersNone(p))
            text += kNoneAngleTip;
        if (p > 0 && project::OffersNone(p - 1))
            text += kLockedAngleTip;
        tips.push_back({kCurve, CPage4::kIdFirstAngle + p, std::move(text)});
    }
    return tips;
}

}  // namespace

const std::vector<ControlTip>& WizardControlTips()
{
    static const std::vector<ControlTip> tips = BuildTips();
    return tips;
}

platform::DialogTemplate WithControlTips(platform::DialogTemplate dialog)
{
    for (const ControlTip& tip : WizardControlTips())
        if (tip.templateId == dialog.id)
            for (platform::ControlTemplate& control : dialog.controls)
                if (control.id == tip.controlId)
                    control.tip = tip.text;
    return dialog;
}
