/*
 * Prepares a menu before it is first opened, as changing window flags hides a visible widget.
 */
#include "overlay/cards/view_menu.h"

#include <QMenu>

#include "widgets/menu_style.h"

namespace velmora {

void style_view_menu(QMenu* menu) {
    menu->setStyleSheet(MENU_STYLE);
    menu->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
}

}  // namespace velmora
