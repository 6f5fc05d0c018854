#pragma once

#include <QString>

namespace velmora {

// The dark application style sheet.
extern const QString APP_STYLE_SHEET;
// The style of every context menu.
extern const QString MENU_STYLE;

}  // namespace velmora
