#pragma once

#include "config/cursor_settings.h"
#include "config/hotkey_preset.h"
#include "config/json.h"
#include "config/settings_groups.h"
#include "config/speech_service_overrides.h"
#include "config/timer_records.h"
#include "config/update_state.h"
#include "config/window_placement.h"

#include <vector>

namespace velmora {

// The configuration as plain values. parse() repairs a stored document once,
// by the load rules, and reads it; to_json() writes the values back into that
// document, so keys this program does not know, inside records too, and the
// order of the stored keys survive, and a value that nobody changed keeps its
// stored spelling.
class ConfigModel {
  public:
    ViewSettings view;
    WindowPlacement placement;
    HotkeySettings hotkeys;
    EndSounds end_sounds;
    CursorSettings cursor;
    UpdateState update;
    ToolStartSettings tools;
    SpeechServiceOverrides speech_service;

    std::vector<ClickTimer> click_timers;  // fixed_buffs, in display order
    // The working copy of the current preset's timers (dynamic_buffs).
    std::vector<KeyedHotkeyTimer> hotkey_timers;
    std::vector<HotkeyPreset> presets;  // at least one after parse
    QString current_preset;             // always the id of one of them after parse

    // Anything that is not an object gives the defaults.
    static ConfigModel parse(const Json& stored);
    // Reads a document that has been repaired already (the live configuration)
    // without repairing it again: the run-time state in it stays as it is.
    static ConfigModel read(const Json& repaired);
    // The stored document with the values written back; the current preset
    // holds the working copy, as every save makes it.
    Json to_json() const;

    // True when parse had to fill in a default key the document lacked.
    bool filled_defaults() const { return filled_defaults_; }

    ClickTimer* click_timer(const QString& id);
    HotkeyTimer* hotkey_timer(const QString& key);

  private:
    Json stored_;  // the repaired document, the frame to_json writes into
    bool filled_defaults_ = false;
};

}  // namespace velmora
