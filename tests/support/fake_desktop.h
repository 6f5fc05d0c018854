#pragma once

#include "platform/desktop.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

namespace velmora::testing {

// A scriptable platform for tests. Windows are plain ids the test makes up:
// describe each with add_window() (its process id, process image name and
// class, an optional root for child windows), put one in front with
// set_foreground(), hold keys by virtual-key code, move the cursor, give
// windows client rectangles and emit wheel notches. Style changes are
// recorded, not applied. Every platform capability is reported as present.
//
//   ScopedFakeDesktop fake;                     // installed until scope end
//   fake->add_window(0x100, 4242, "ragexe.exe", "Ragnarok");
//   fake->set_foreground(0x100);
//   fake->hold_key(0x12);                       // Alt
//   fake->emit_wheel(120);                      // one notch up
class FakeDesktop : public platform::Desktop {
  public:
    using WindowId = platform::WindowId;

    struct Window {
        quint32 pid = 0;
        QString class_name;
        WindowId root = 0;  // 0: the window is its own root
    };

    // --- scripting ---
    void add_window(WindowId id, quint32 pid, const QString& image_name, const QString& class_name,
                    WindowId root = 0);
    void remove_window(WindowId id);
    // Sets the image name answered for a process (lower-case it yourself to
    // mimic the platforms, or not, to test the caller's own lower-casing).
    void set_process_image_name(quint32 pid, const QString& name);
    // The raw foreground window; foreground_window() answers its root.
    void set_foreground(WindowId id) { foreground_ = id; }
    void hold_key(int vk) { held_.insert(vk); }
    void release_key(int vk) { held_.remove(vk); }
    void release_all_keys() { held_.clear(); }
    void set_cursor(int x, int y) { cursor_ = platform::ScreenPoint{x, y}; }
    void clear_cursor() { cursor_.reset(); }
    void set_client_rect(WindowId id, const platform::ScreenRect& rect) { rects_[id] = rect; }
    // What capture_client_area() answers for the window (a null image: nothing).
    void set_client_image(WindowId id, const QImage& image) { images_[id] = image; }
    void set_elevated(bool elevated) { elevated_ = elevated; }
    // Whether a compositing manager runs (on by default).
    void set_compositor(bool running) { compositor_ = running; }
    // Reports a pointer move to the watcher (set_cursor() does not, so a test
    // can also move the pointer behind the watch's back); false when none.
    bool emit_pointer_motion();
    // Whether watch_pointer() works (off: the platform cannot tell).
    void set_pointer_watch(bool available) { pointer_watch_ = available; }
    bool pointer_watched() const { return static_cast<bool>(pointer_moved_); }
    // Whether watch_keys() works (off by default: keys are only polled).
    void set_key_watch(bool available) { key_watch_ = available; }
    bool keys_watched() const { return static_cast<bool>(keys_changed_); }
    // Reports a key change to the watcher (hold_key() and release_key() do
    // not, so a test can also change keys behind the watch's back); false
    // when none.
    bool emit_key_change();
    // Calls the wheel callback now (as the platform would on the UI thread);
    // false when no wheel source is running.
    bool emit_wheel(int delta, bool horizontal = false);

    // --- what the code under test did ---
    QHash<WindowId, WindowId> owners;     // window → owner (0 = cleared)
    QHash<WindowId, bool> click_through;  // window → last state set
    QSet<WindowId> topmost;               // windows made top-most
    QSet<WindowId> skip_taskbar;          // windows kept off the taskbar
    int cursor_queries = 0;               // cursor_pos() calls
    int compositor_queries = 0;           // has_compositor() calls
    int client_rect_queries = 0;          // client_rect_on_screen() calls
    QList<WindowId> brought_to_front;     // in call order
    QList<QStringList> relaunches;        // argument vectors of relaunch_elevated
    QString app_user_model_id;
    int captures = 0;  // capture_client_area() calls
    int image_name_queries = 0;    // process_image_name() calls
    QList<QRect> region_captures;  // capture_client_region() calls, as asked
    bool wheel_running() const { return static_cast<bool>(wheel_); }

    // --- platform::Desktop ---
    QString name() const override { return QStringLiteral("fake"); }
    bool can_track_foreground() const override { return true; }
    bool can_read_keys() const override { return true; }
    bool can_read_wheel() const override { return true; }
    bool can_style_windows() const override { return true; }
    bool has_compositor() override {
        ++compositor_queries;
        return compositor_;
    }

    WindowId foreground_window() override { return root_window(foreground_); }
    WindowId root_window(WindowId window) override;
    quint32 process_id(WindowId window) override;
    QString class_name(WindowId window) override;
    QString process_image_name(quint32 pid) override {
        ++image_name_queries;
        return image_names_.value(pid);
    }

    bool set_owner(WindowId window, WindowId owner) override;
    bool bring_to_front(WindowId window) override;
    bool set_click_through(WindowId window, bool enabled) override;
    bool set_topmost(WindowId window) override;

    bool can_watch_pointer() const override { return pointer_watch_; }
    bool watch_pointer(std::function<void()> moved) override;
    bool set_skip_taskbar(WindowId window) override;

    std::optional<platform::ScreenPoint> cursor_pos() override {
        ++cursor_queries;
        return cursor_;
    }
    std::optional<platform::ScreenRect> client_rect_on_screen(WindowId window) override;

    bool is_key_down(int vk) override { return held_.contains(vk); }
    bool watch_keys(std::function<void()> changed) override;
    bool any_key_down() override { return !held_.isEmpty(); }

    bool start_wheel_source(platform::WheelCallback callback) override;
    void stop_wheel_source() override { wheel_ = nullptr; }

    bool is_elevated() override { return elevated_; }
    bool relaunch_elevated(const QStringList& argv) override;
    void set_app_user_model_id(const QString& id) override { app_user_model_id = id; }

    std::optional<QImage> capture_client_area(WindowId window) override;
    std::optional<QImage> capture_client_region(WindowId window,
                                                const platform::ScreenRect& region) override;

  private:
    QHash<WindowId, Window> windows_;
    QHash<quint32, QString> image_names_;
    QHash<WindowId, platform::ScreenRect> rects_;
    QHash<WindowId, QImage> images_;
    QSet<int> held_;
    WindowId foreground_ = 0;
    std::optional<platform::ScreenPoint> cursor_;
    platform::WheelCallback wheel_;
    bool elevated_ = true;
    bool compositor_ = true;
    bool pointer_watch_ = false;
    std::function<void()> pointer_moved_;
    bool key_watch_ = false;
    std::function<void()> keys_changed_;
};

// Installs a fresh FakeDesktop as the process's platform::desktop() and puts
// the previous one back on destruction.
class ScopedFakeDesktop {
  public:
    ScopedFakeDesktop();
    ~ScopedFakeDesktop();
    ScopedFakeDesktop(const ScopedFakeDesktop&) = delete;
    ScopedFakeDesktop& operator=(const ScopedFakeDesktop&) = delete;

    FakeDesktop* operator->() const { return fake_; }
    FakeDesktop& operator*() const { return *fake_; }
    FakeDesktop* get() const { return fake_; }

  private:
    FakeDesktop* fake_;  // owned by the platform while installed
    std::unique_ptr<platform::Desktop> previous_;
};

}  // namespace velmora::testing
