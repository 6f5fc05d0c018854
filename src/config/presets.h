#pragma once

#include "config/json.h"

#include <QString>

namespace velmora {

// Normalised copy of a hotkey-timer map (keys normalised, `enabled` filled in).
Json normalize_dynamic_buffs_dict(const Json& src);
// Repairs and completes dynamic_presets / dynamic_preset_current / dynamic_buffs.
void ensure_dynamic_presets(Json& cfg);
// Copies the working copy dynamic_buffs into the current preset.
void sync_dynamic_buffs_to_current_preset(Json& cfg);
// Saves the working copy, then makes preset_id current and loads its records.
bool load_dynamic_preset_into_active(Json& cfg, const QString& preset_id);
// First free "presetN".
QString make_new_dynamic_preset_id(Json& cfg);
// First free "프리셋 N".
QString make_new_dynamic_preset_name(Json& cfg);

// A JSON value as text the way the stored data means it (strings as they
// are, numbers and booleans spelled out, null as "").
QString json_as_text(const Json& v);

}  // namespace velmora
