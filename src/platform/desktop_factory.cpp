#include "platform/desktop.h"
#include "platform/null/null_desktop.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include "platform/win32/win32_desktop.h"
#elif defined(VELMORA_HAVE_X11)
#include "platform/x11/x11_desktop.h"
#endif

namespace velmora::platform {

namespace {

struct Instance {
    std::unique_ptr<Desktop> desktop;
    // Built before Qt's connection existed: replace once the application is up.
    bool provisional = false;
};

Instance& instance() {
    static Instance i;
    return i;
}

DesktopMaker& fake_maker() {
    static DesktopMaker maker = nullptr;
    return maker;
}

std::unique_ptr<Desktop> make_x11() {
#if defined(VELMORA_HAVE_X11)
    return X11Desktop::create_for_qt();
#else
    return nullptr;
#endif
}

std::unique_ptr<Desktop> make_win32() {
#if defined(Q_OS_WIN)
    return std::make_unique<Win32Desktop>();
#else
    return nullptr;
#endif
}

std::unique_ptr<Desktop> make_for(const QByteArray& choice) {
    if (choice == "null") return std::make_unique<NullDesktop>();
    if (choice == "fake") return fake_maker() ? fake_maker()() : nullptr;
    if (choice == "win32") return make_win32();
    if (choice == "x11") return make_x11();
    if (auto d = make_win32()) return d;
    return make_x11();
}

// Only Windows and X11 have a desktop layer: elsewhere (a Wayland session
// without XWayland, say) the view cannot stay above the game nor read keys.
void log_without_desktop_layer() {
    if (!qGuiApp) return;
    qWarning("velmora: no desktop layer for the \"%s\" display; the view does not stay above "
             "the game and hotkeys are not read (start with QT_QPA_PLATFORM=xcb)",
             qPrintable(QGuiApplication::platformName()));
}

}  // namespace

void set_fake_desktop_maker(DesktopMaker maker) { fake_maker() = maker; }

std::unique_ptr<Desktop> create_desktop() {
    const QByteArray forced = qgetenv("VELMORA_PLATFORM").trimmed().toLower();
    if (auto d = make_for(forced)) {
        if (d->name() == QLatin1String("null") && forced.isEmpty()) log_without_desktop_layer();
        return d;
    }
    if (!forced.isEmpty() && forced != "x11")
        qWarning("velmora: platform \"%s\" is not available here; using none", forced.constData());
    if (forced.isEmpty() || forced == "x11") log_without_desktop_layer();
    return std::make_unique<NullDesktop>();
}

Desktop& desktop() {
    auto& i = instance();
    if (i.desktop && i.provisional && qGuiApp) {
        i.desktop.reset();
        i.provisional = false;
    }
    if (!i.desktop) {
        i.desktop = create_desktop();
        // Only X11 depends on the application; a NullDesktop made without one
        // may be a stand-in for it.
        i.provisional = !qGuiApp && i.desktop->name() == QLatin1String("null");
    }
    return *i.desktop;
}

std::unique_ptr<Desktop> replace_desktop(std::unique_ptr<Desktop> next) {
    auto& i = instance();
    auto previous = std::move(i.desktop);
    i.desktop = std::move(next);
    i.provisional = false;
    return previous;
}

}  // namespace velmora::platform
