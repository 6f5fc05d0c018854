#pragma once

#include "config/json.h"

namespace velmora {

// Brings a stored configuration object to the form every reader may rely on:
// missing default keys filled in, click-timer ids unique and their fields
// complete, the pause key normalised, the hotkey timers normalised, the
// presets completed and the current one loaded, the global pause off. True
// when a default key had to be filled in (the file then lacks something the
// program needs, so loading saves it at once). Other repairs reach the file
// with the next save.
bool repair_stored_config(Json& cfg);

}  // namespace velmora
