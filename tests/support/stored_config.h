#pragma once

#include "config/json.h"

#include <string>
#include <vector>

namespace velmora::testing {
class TempDataDir;
}

// Tests set up what config.json holds through these, so the configuration
// owner reads the stored document again (a direct write to it would go unseen
// until the next save).
void set_stored(const char* key, velmora::Json value);
void erase_stored(const char* key);
void replace_stored(velmora::Json document);

// config.json as the background writer left it, once every queued save is done.
velmora::Json saved_config(const velmora::testing::TempDataDir& dir);
// True when no save reached config.json (the folder started without one).
bool nothing_saved(const velmora::testing::TempDataDir& dir);
// An object's keys in their stored order.
std::vector<std::string> key_order(const velmora::Json& obj);
