#include "overlay/view_owner_proxy.h"

namespace velmora {

_ViewOwnerProxy::_ViewOwnerProxy() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("_ViewOwnerProxy"));
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(1, 1);
    winId();  // forces the native window now
    hide();
}

platform::WindowId _ViewOwnerProxy::hwnd() const {
    return static_cast<platform::WindowId>(const_cast<_ViewOwnerProxy*>(this)->winId());
}

}  // namespace velmora
