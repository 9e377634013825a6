#pragma once
// The toolkit's own texts (the context menus of text fields, the buttons of
// standard dialogs) in Russian, like the rest of the programs.
#include <QString>

namespace platform {

// The toolkit's Russian translation file, where the system keeps it.
QString ToolkitTranslationFile();

// Installs that translation for the running application. Returns false when
// the file is missing: the toolkit's texts then stay in English.
bool LoadToolkitTranslations();

}  // namespace platform
