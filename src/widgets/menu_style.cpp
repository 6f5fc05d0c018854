#include "widgets/menu_style.h"

namespace velmora {

const QString MENU_STYLE = QStringLiteral(
    "QMenu { background-color: #2b2b2b; color: #ffffff; border: 1px solid #444444; }"
    "QMenu::item:selected { background-color: #505050; }");

}  // namespace velmora
