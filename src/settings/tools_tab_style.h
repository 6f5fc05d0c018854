#pragma once

#include <QString>

namespace velmora {

// The "도구모음" page's style sheet: cards, texts, icons and buttons by class.
QString tools_tab_style_sheet();

// The optimizer and magnifier icons' own style for a state; it replaces their class style.
QString optimizer_icon_style(bool running);
QString magnifier_icon_style(bool running);

}  // namespace velmora
