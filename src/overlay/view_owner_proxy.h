#pragma once

#include "platform/desktop.h"

#include <QWidget>

namespace velmora {

// A hidden native top-level window that owns the view windows, so they stay
// off the task bar without being tied to the settings window.
class _ViewOwnerProxy : public QWidget {
    Q_OBJECT
public:
    _ViewOwnerProxy();
    // Its native handle, 0 on failure.
    platform::WindowId hwnd() const;
};

}  // namespace velmora
