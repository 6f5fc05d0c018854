#pragma once

#include "config/json.h"

// Tests set up what config.json holds through these, so the configuration
// owner reads the stored document again (a direct write to it would go unseen
// until the next save).
void set_stored(const char* key, velmora::Json value);
void erase_stored(const char* key);
void replace_stored(velmora::Json document);
