#pragma once
// Dialog templates as data: each control with its id, kind, rectangle in dialog
// units, text and style. Windows dialogs are laid out in these units; the
// widget layer maps them to pixels from the dialog font's metrics.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ControlKind {
    PushButton,
    RadioButton,  // never checks itself: the page sets the marks
    StaticText,   // left-aligned, wraps at word boundaries
    GroupBox,
    Line,          // a button drawn as a horizontal etched line
    Bitmap,        // a picture at its own size; `resource` names it
    DropDownList,  // combo box without an edit field; height is the open list's
    Edit,
    MultiLineEdit,
    AutoRadioButton,  // checks itself when clicked and clears the other radio buttons of its dialog
    ComboBox,         // drop-down with an edit field: any text can be typed; height is the open list's
    Icon,             // the window's icon, drawn at the system's 32 x 32 icon size
};

enum ControlStyle : std::uint32_t {
    kStyleNone = 0,
    kHidden = 1u << 0,
    kDisabled = 1u << 1,
    kTabStop = 1u << 2,
    kVScroll = 1u << 3,
    kReadOnly = 1u << 4,
    kNumber = 1u << 5,  // edit field that takes digits only
};

// A rectangle in dialog units.
struct DluRect {
    int x = 0, y = 0, w = 0, h = 0;
};

constexpr int kNoId = -1;

struct ControlTemplate {
    int id = kNoId;
    ControlKind kind = ControlKind::StaticText;
    DluRect rect;
    std::string text;
    std::uint32_t style = kStyleNone;
    int resource = 0;      // bitmap number for ControlKind::Bitmap
    std::string tip = {};  // the tooltip: what the control does; empty for none
};

struct DialogTemplate {
    int id = 0;
    int width = 0, height = 0;  // dialog units
    std::string caption;
    std::vector<ControlTemplate> controls;
};

// Pixels per dialog unit come from the dialog font: a horizontal unit is a
// quarter of the average character width, a vertical unit an eighth of the
// character height.
struct DialogUnits {
    int baseX = 6;   // average character width in pixels
    int baseY = 13;  // character height in pixels

    // Average width as Windows defines it: the extent of the 52 Latin letters,
    // halved and rounded to whole pixels.
    static int AverageCharWidth(int extentOf52Letters) { return (extentOf52Letters / 26 + 1) / 2; }

    // Width of one horizontal dialog unit in pixels, unrounded.
    double PixelsPerUnitX() const { return baseX / 4.0; }

    int ToPixelsX(int dlu) const { return (dlu * baseX + 2) / 4; }  // rounds as MulDiv does
    int ToPixelsY(int dlu) const { return (dlu * baseY + 4) / 8; }
};

}  // namespace platform
