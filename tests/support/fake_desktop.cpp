#include "support/fake_desktop.h"

namespace velmora::testing {

namespace {
// VELMORA_PLATFORM=fake in a test process that links this file.
const bool registered = [] {
    platform::set_fake_desktop_maker(
        []() -> std::unique_ptr<platform::Desktop> { return std::make_unique<FakeDesktop>(); });
    return true;
}();
}  // namespace

void FakeDesktop::add_window(WindowId id, quint32 pid, const QString& image_name,
                             const QString& class_name, WindowId root) {
    windows_[id] = Window{pid, class_name, root};
    if (pid && !image_name.isNull()) image_names_[pid] = image_name;
}

void FakeDesktop::remove_window(WindowId id) {
    windows_.remove(id);
    rects_.remove(id);
    images_.remove(id);
}

void FakeDesktop::set_process_image_name(quint32 pid, const QString& name) {
    image_names_[pid] = name;
}

bool FakeDesktop::emit_wheel(int delta, bool horizontal) {
    if (!wheel_) return false;
    auto callback = wheel_;  // the callback may stop the source
    callback(delta, horizontal);
    return true;
}

FakeDesktop::WindowId FakeDesktop::root_window(WindowId window) {
    auto it = windows_.constFind(window);
    if (it == windows_.constEnd()) return 0;
    return it->root ? it->root : window;
}

quint32 FakeDesktop::process_id(WindowId window) { return windows_.value(root_window(window)).pid; }

QString FakeDesktop::class_name(WindowId window) {
    return windows_.value(root_window(window)).class_name;
}

bool FakeDesktop::set_owner(WindowId window, WindowId owner) {
    if (!window) return false;
    owners[window] = owner;
    return true;
}

bool FakeDesktop::bring_to_front(WindowId window) {
    if (!window) return false;
    brought_to_front << window;
    foreground_ = window;
    return true;
}

bool FakeDesktop::set_click_through(WindowId window, bool enabled) {
    if (!window) return false;
    click_through[window] = enabled;
    if (enabled) topmost.insert(window);
    return true;
}

bool FakeDesktop::set_topmost(WindowId window) {
    if (!window) return false;
    topmost.insert(window);
    return true;
}

std::optional<QImage> FakeDesktop::capture_client_area(WindowId window) {
    ++captures;
    const QImage image = images_.value(window);
    if (image.isNull() || !windows_.contains(window)) return std::nullopt;
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<QImage> FakeDesktop::capture_client_region(WindowId window,
                                                         const platform::ScreenRect& region) {
    const QRect asked(region.x, region.y, region.width, region.height);
    region_captures << asked;
    const QImage image = images_.value(window);
    if (image.isNull() || !windows_.contains(window)) return std::nullopt;
    const QRect part = asked & image.rect();
    if (part.isEmpty()) return std::nullopt;
    return image.copy(part).convertToFormat(QImage::Format_RGB32);
}

bool FakeDesktop::watch_pointer(std::function<void()> moved) {
    if (!pointer_watch_) return false;
    pointer_moved_ = std::move(moved);
    return true;
}

bool FakeDesktop::watch_keys(std::function<void()> changed) {
    if (!changed) {
        keys_changed_ = nullptr;
        return true;
    }
    if (!key_watch_) return false;
    keys_changed_ = std::move(changed);
    return true;
}

bool FakeDesktop::emit_key_change() {
    if (!keys_changed_) return false;
    keys_changed_();
    return true;
}

bool FakeDesktop::emit_pointer_motion() {
    if (!pointer_moved_) return false;
    pointer_moved_();
    return true;
}

bool FakeDesktop::set_skip_taskbar(WindowId window) {
    if (!window) return false;
    skip_taskbar.insert(window);
    return true;
}

std::optional<platform::ScreenRect> FakeDesktop::client_rect_on_screen(WindowId window) {
    ++client_rect_queries;
    auto it = rects_.constFind(window);
    if (it == rects_.constEnd()) return std::nullopt;
    return *it;
}

bool FakeDesktop::start_wheel_source(platform::WheelCallback callback) {
    if (!callback) return false;
    if (!wheel_) wheel_ = std::move(callback);
    return true;
}

bool FakeDesktop::relaunch_elevated(const QStringList& argv) {
    relaunches << argv;
    return !argv.isEmpty();
}

ScopedFakeDesktop::ScopedFakeDesktop() {
    auto fake = std::make_unique<FakeDesktop>();
    fake_ = fake.get();
    previous_ = platform::replace_desktop(std::move(fake));
}

ScopedFakeDesktop::~ScopedFakeDesktop() { platform::replace_desktop(std::move(previous_)); }

}  // namespace velmora::testing
