#pragma once

#include <QProcessEnvironment>

namespace velmora {

// The environment every helper program gets: this program's own plus
// VELMORA_BASE_DIR, VELMORA_RES_BASE and VELMORA_DATA_DIR, and VELMORA_PARENT_PID
// (this program, which the helper watches); with a view owner
// (the assigner only) also VELMORA_VIEW_OWNER_HWND in decimal, "0" for none.
QProcessEnvironment helper_environment();
QProcessEnvironment helper_environment_with_view_owner(quint64 view_owner_hwnd);

}  // namespace velmora
