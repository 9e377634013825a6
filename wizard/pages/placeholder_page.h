#pragma once
// A page that stands in a slot of the wizard whose real page is not built yet:
// it follows the plain protocol and shows its role's caption.
#include "wizard/pages/intro_pages.h"

class CPlaceholderPage : public CIntroPage {
public:
    explicit CPlaceholderPage(FrameState state)
        : CIntroPage(platform::DialogTemplate{0, 368, 170, "", {}}, std::move(state)) {}
};
