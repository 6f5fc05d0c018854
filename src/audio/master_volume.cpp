#include "audio/master_volume.h"

#include <algorithm>

#include "config/config_owner.h"

namespace velmora {

int get_master_volume() {
    return std::clamp(config().volume(), 0, 100);
}

}  // namespace velmora
