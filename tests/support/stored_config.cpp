#include "support/stored_config.h"

#include "config/config.h"
#include "config/config_owner.h"

using namespace velmora;

void set_stored(const char* key, velmora::Json value) {
    CFG[key] = std::move(value);
    config().reload();
}

void erase_stored(const char* key) {
    CFG.erase(key);
    config().reload();
}

void replace_stored(velmora::Json document) { config().replace(std::move(document)); }
