#include "support/stored_config.h"

#include "config/config.h"
#include "config/config_owner.h"
#include "config/json_store.h"
#include "support/temp_data_dir.h"

#include <QFileInfo>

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

Json saved_config(const velmora::testing::TempDataDir& dir) {
    wait_for_cfg_writes();
    return read_json_file(dir.paths().CFG_PATH);
}

bool nothing_saved(const velmora::testing::TempDataDir& dir) {
    wait_for_cfg_writes();
    return !QFileInfo::exists(dir.paths().CFG_PATH);
}

std::vector<std::string> key_order(const Json& obj) {
    std::vector<std::string> out;
    for (auto it = obj.begin(); it != obj.end(); ++it) out.push_back(it.key());
    return out;
}
