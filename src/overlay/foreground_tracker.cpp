/*
 * Decides whether a window belongs to the game or to a capture program, going by its process's
 * file name and, for the game, also by its window class. Handles are first reduced to their root
 * window, so a child window and its top-level parent share one cache entry. The game test then
 * goes through two stores: names_ supplies the process name, and game_answers_ holds the verdict
 * reached under that name.
 */
#include "overlay/foreground_tracker.h"

#include "base/constants.h"

#include <QFileInfo>

namespace velmora {

namespace {
// Keep entries lower-case: they are compared exactly with names from base_name_lower.
const QStringList CAPTURE_PROCESS_NAMES = {"obs64.exe", "obs32.exe", "obs-browser-page.exe"};

QString base_name_lower(const QString& path) {
    QString p = path;
    // One separator lets a single split serve both path styles: "C:\Games\OBS64.exe" gives
    // "obs64.exe", and a path ending in a separator gives an empty name.
    p.replace('\\', '/');
    return p.section('/', -1).trimmed().toLower();
}
}  // namespace

bool ForegroundTracker::is_game_process_name(const QString& exe) {
    const QString name = base_name_lower(exe);
    if (name.isEmpty()) return false;
    if (GAME_PROCESS_NAMES.contains(name)) return true;
    // The stem drops the last extension only: "ragexe.bin" is the game, "ragexe.exe.bak" is not.
    const int dot = name.lastIndexOf('.');
    // A dot at position 0 starts no extension, so ".exe" stays whole instead of leaving an empty
    // stem.
    const QString stem = dot > 0 ? name.left(dot) : name;
    for (const QString& game : GAME_PROCESS_NAMES)
        if (stem == game.section('.', 0, 0)) return true;
    return false;
}

bool ForegroundTracker::tracks_foreground() const {
    return platform::desktop().can_track_foreground();
}

ForegroundTracker::WindowId ForegroundTracker::normalize_top_hwnd(WindowId hwnd) const {
    if (!hwnd) return 0;
    const WindowId root = platform::desktop().root_window(hwnd);
    return root ? root : hwnd;
}

ForegroundTracker::WindowId ForegroundTracker::get_foreground_hwnd() const {
    if (!tracks_foreground()) return 0;
    return normalize_top_hwnd(platform::desktop().foreground_window());
}

quint32 ForegroundTracker::get_window_pid(WindowId hwnd) const {
    return hwnd ? platform::desktop().process_id(hwnd) : 0;
}

QString ForegroundTracker::get_window_class_name(WindowId hwnd) const {
    const WindowId top = normalize_top_hwnd(hwnd);
    return top ? platform::desktop().class_name(top).trimmed() : QString();
}

QString ForegroundTracker::get_process_image_name(WindowId hwnd) const {
    if (!hwnd || !tracks_foreground()) return {};
    const quint32 pid = get_window_pid(hwnd);
    if (pid == 0) return {};
    return base_name_lower(platform::desktop().process_image_name(pid));
}

QString ForegroundTracker::cached_process_image_name(WindowId hwnd) {
    const WindowId top = normalize_top_hwnd(hwnd);
    if (!top || !tracks_foreground()) return {};
    const quint32 pid = get_window_pid(top);
    return names_.lookup(top, pid, [&](WindowId) {
        return pid ? base_name_lower(platform::desktop().process_image_name(pid)) : QString();
    });
}

bool ForegroundTracker::is_ragnarok_foreground(WindowId hwnd) {
    const WindowId top = normalize_top_hwnd(hwnd);
    if (!top) return false;
    const QString name = cached_process_image_name(top);
    const auto it = game_answers_.constFind(top);
    // A handle can be reused by another process, so a stored answer counts only while the name
    // still matches.
    if (!name.isEmpty() && it != game_answers_.cend() && it->name == name) return it->game;
    // The class is asked only when the name fails to match, which includes a name that could not
    // be read.
    const bool game =
        is_game_process_name(name) || get_window_class_name(top).toLower() == "ragnarok";
    if (name.isEmpty()) return game;  // asked again with the name once it can be read
    // Emptying the whole table caps it at 24 entries; at the cap, the next insert leaves just one.
    if (game_answers_.size() >= CACHE_LIMIT) game_answers_.clear();
    game_answers_.insert(top, GameAnswer{name, game});
    return game;
}

bool ForegroundTracker::is_obs_foreground(WindowId hwnd) {
    if (!hwnd || !tracks_foreground()) return false;
    return CAPTURE_PROCESS_NAMES.contains(cached_process_image_name(hwnd));
}

bool ForegroundTracker::is_ragnarok_foreground_for_dynamic_hotkey() {
    // Must come first: without tracking the handle below is 0, which would turn the answer to
    // false.
    if (!tracks_foreground()) return true;
    const WindowId fg = get_foreground_hwnd();
    return fg != 0 && is_ragnarok_foreground(fg);
}

}  // namespace velmora
