#pragma once

// The owner's one way to edit a settings group, shared by its operation files.
#include "config/config.h"
#include "config/config_owner.h"

#include <utility>

namespace velmora {

template <typename Group, typename Edit>
bool Config::edit_group(Group ConfigModel::*group, Edit edit) {
    model();
    Group edited = model_.*group;
    edit(edited);
    if (edited == model_.*group) return false;
    edited.write_into(CFG);
    model_.*group = std::move(edited);
    save_cfg_logged(CFG);
    return true;
}

}  // namespace velmora
