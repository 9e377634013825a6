#pragma once
// The tooltips of the bench window's controls, by the object name that the
// window gives each control: what it does or what it shows. Texts that only
// label something have none, apart from the labels of the fields, which
// repeat their field's tip.
#include <span>

struct WidgetTip {
    const char* name;
    const char* text;
};

std::span<const WidgetTip> BenchWindowTips();
