#pragma once

#include "config/config_model.h"

#include <QString>

#include <utility>

namespace velmora {

// Which timer an edit is for: a click timer by its id, a hotkey timer by its
// hotkey string in the working copy.
struct TimerRef {
    enum class Kind { Click, Hotkey };
    Kind kind = Kind::Click;
    QString id;  // the click timer's id or the hotkey string

    static TimerRef click(const QString& id) { return {Kind::Click, id}; }
    static TimerRef hotkey(const QString& key) { return {Kind::Hotkey, key}; }
};

// The one owner of the configuration: read access to the model and narrow
// edit operations, each stored and saved at once through the background
// writer. An operation returns true when it changed what is stored, false
// when the timer is gone or the setting already holds that value (nothing is
// saved then).
//
// The stored document CFG stays the frame the model is written into: an
// edited timer or settings group is written back into its own record or keys
// in place (so unknown keys and the stored order survive), and the document
// is what is saved. The model is read from the document once and again only
// after a save or a reload (without the load repairs, so run-time state such
// as the global pause stays); reads are then plain member reads. A reference
// into the model is good until the next edit.
class Config {
  public:
    Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Start-up: loads and repairs config.json.
    void load();
    // Makes `stored` the configuration, as it is (already repaired); tests
    // and start-up use it.
    void replace(Json stored);
    // The document was saved or edited: the model is read again at the next
    // read.
    void reload() { stale_ = true; }

    // The configuration as it is now.
    const ConfigModel& model();
    int volume() { return model().view.volume; }

    bool set_duration(const TimerRef& timer, int seconds);
    bool set_alert_sec(const TimerRef& timer, int seconds);
    bool rename_timer(const TimerRef& timer, const QString& name);

    // The cursor highlight as a whole (the dialog edits all of it at once).
    bool set_cursor_settings(const CursorSettings& cursor);

    // The automatic update check leaves `version` alone until `until_s`
    // (seconds since 1970).
    bool postpone_update(const QString& version, std::int64_t until_s);
    // The automatic update check does not offer `version` again.
    bool skip_update_version(const QString& version);
    // After an install: no version is skipped or put off any more.
    bool clear_update_choices();

    // --- timer rows ---
    // The timer's sound and volume; `repeat_off` (a speech sound, which never
    // repeats) turns repeat off in the same save.
    bool set_timer_sound(const TimerRef& timer, const QString& sound, int vol, bool repeat_off);
    bool set_timer_repeat(const TimerRef& timer, bool on);
    bool set_timer_icon(const TimerRef& timer, const QString& icon);
    // Whether the click timer has a card on the view window.
    bool set_click_timer_shown(const QString& id, bool shown);
    // Whether the hotkey timer's key starts it.
    bool set_hotkey_timer_enabled(const QString& key, bool enabled);
    // Moves the hotkey timer's record, as it is, under `new_key`, where it
    // takes the last place; false when the timer is gone or another timer has
    // that key.
    bool rebind_hotkey_timer(const QString& key, const QString& new_key);
    // Appends a click timer under a new id ("npc" and the time in ms, made
    // unique) with every field stored; returns the id.
    QString add_click_timer(const ClickTimer& timer);
    // Removes every click timer with this id.
    bool remove_click_timers(const QString& id);
    // The end sound of one timer kind.
    bool set_end_sound(TimerRef::Kind kind, const QString& sound, int vol);

    // --- hotkey timers and presets ---
    // Makes preset `id` current: the working copy is kept in the preset that
    // was current first, then `id`'s timers become the working copy. False for
    // the current preset or an unknown id.
    bool switch_preset(const QString& id);
    // The name a new preset is offered: the first free "프리셋 N".
    QString new_preset_name();
    // A new preset without timers becomes current (the working copy is kept
    // in the one before); a blank name takes new_preset_name(). Returns its
    // id, the first free "presetN".
    QString add_preset(const QString& name);
    // Names preset `id` `name`, trimmed; false for a blank name or an unknown id.
    bool rename_preset(const QString& id, const QString& name);
    // Removes preset `id`; false for an unknown id or the last preset. When it
    // was current, the first remaining preset becomes current with exactly its
    // own timers.
    bool delete_preset(const QString& id);
    // A new hotkey timer under `key`, last in the working copy; false when the
    // key is taken (a new timer never takes another's place).
    bool add_hotkey_timer(const QString& key, const HotkeyTimer& timer);
    // Removes the hotkey timer under `key` from the working copy.
    bool remove_hotkey_timer(const QString& key);

    // --- the view window ---
    // Where the view window is now: its top-left and, when known, its centre
    // as a ratio of its screen's free area and that area (x, y, width, height,
    // pixel ratio); one not known keeps what is stored. Stored in the
    // document only: the next save takes it to the file (the view remembers
    // every move, and saving each one would write the file all along a drag).
    bool store_view_placement(std::array<int, 2> pos,
                              std::optional<std::array<double, 2>> anchor_ratio,
                              std::optional<std::array<double, 5>> screen);
    // The same, then saved. It saves even when nothing changed: moves stored
    // before may not have reached the file yet.
    bool save_view_placement(std::array<int, 2> pos,
                             std::optional<std::array<double, 2>> anchor_ratio,
                             std::optional<std::array<double, 5>> screen);

    // --- pause, hotkeys and tools ---
    bool set_global_paused(bool paused);
    bool set_auto_status_pause_enabled(bool enabled);
    bool set_chat_mode_enabled(bool enabled);
    // The pause key as given (callers normalise it).
    bool set_hotkeys_toggle_key(const QString& key);
    // Whether the hotkey timer under `key` may start: one the working copy
    // does not hold counts as enabled. Keys and wheel ask the same question,
    // so they must answer it alike.
    bool hotkey_timer_enabled(const QString& key);
    // The view window's look, as the main settings page sets it.
    bool set_view_visible(bool visible);
    bool set_view_shown_parts(bool stopwatch, bool fixed, bool dynamic);
    bool set_layout_mode(const QString& mode);
    bool set_view_scale(int percent);
    bool set_bg_alpha(int alpha);
    bool set_volume(int volume);
    // The settings window's top-left corner.
    bool set_settings_pos(int x, int y);
    bool set_optimizer_start_enabled(bool enabled);
    bool set_magnifier_start_enabled(bool enabled);

  private:
    // Applies `edit` to the timer; when it reports a change, the timer's
    // record is written back in place and saved.
    template <typename Edit>
    bool edit_timer(const TimerRef& timer, Edit edit);
    // The model's timer and its stored record; both null when either is gone.
    std::pair<ClickTimer*, Json*> click_timer_record(const QString& id);
    std::pair<HotkeyTimer*, Json*> hotkey_timer_record(const QString& key);
    // Applies `edit` to a copy of one settings group; a copy that differs is
    // written into its keys and saved.
    template <typename Group, typename Edit>
    bool edit_group(Group ConfigModel::*group, Edit edit);

    ConfigModel model_;
    bool stale_ = true;
};

// The process's configuration owner.
Config& config();

}  // namespace velmora
