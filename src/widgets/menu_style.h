#pragma once

#include <QString>

namespace velmora {

// The style of every context menu.
extern const QString MENU_STYLE;

}  // namespace velmora
