#pragma once

#include <QString>

namespace velmora {

// The dark application style sheet.
extern const QString APP_STYLE_SHEET;

}  // namespace velmora
