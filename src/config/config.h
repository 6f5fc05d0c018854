#pragma once

#include "config/json.h"

namespace velmora {

// The process-wide configuration map; read and written on the UI thread only.
extern Json CFG;

// Creates or repairs config.json and returns the configuration (start-up only).
Json load_cfg();
// Completes the presets and writes cfg crash-safely to CFG_PATH; throws on a failed write.
void save_cfg(Json& cfg);
// save_cfg for UI handlers: a failure goes to standard error and the program goes on.
bool save_cfg_logged(Json& cfg);

// One-time repair of legacy speech voice values in CFG, saved when anything changed.
void _normalize_legacy_tts_voices();

}  // namespace velmora
