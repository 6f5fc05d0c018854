#pragma once

#include "config/json.h"

namespace velmora {

// The process-wide configuration map; read and written on the UI thread only.
extern Json CFG;

// Creates or repairs config.json and returns the configuration (start-up only).
Json load_cfg();
// Completes the presets and writes cfg crash-safely to CFG_PATH, waiting for
// the disk; throws on a failed write.
void save_cfg(Json& cfg);
// save_cfg for UI handlers: serialised here, written by the background writer
// in order; a failed write goes to standard error and the program goes on.
// False only when nothing could be queued.
bool save_cfg_logged(Json& cfg);
// Returns once every queued configuration write is on the disk.
void wait_for_cfg_writes();
// Program exit: writes everything queued and ends the writer thread; a save
// after this one writes on the caller's thread.
void finish_cfg_writes();

// One-time repair of legacy speech voice values in CFG, saved when anything changed.
void normalize_legacy_tts_voices();

}  // namespace velmora
