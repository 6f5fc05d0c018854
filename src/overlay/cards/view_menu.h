#pragma once

class QMenu;

namespace velmora {

// Styles a menu of the view window with MENU_STYLE and keeps it, like the view
// itself, from taking the activation: a click on one of its items must leave
// the game in front. The menu still holds the pointer and keyboard while open.
void style_view_menu(QMenu* menu);

}  // namespace velmora
