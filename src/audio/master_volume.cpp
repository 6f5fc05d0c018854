#include "audio/master_volume.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "config/config.h"

namespace velmora {

int get_master_volume() {
    if (!CFG.is_object() || !CFG.contains("volume")) return 100;
    const Json& v = CFG["volume"];
    if (!v.is_number() || v.is_boolean()) return 100;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return 100;
    // Clamped before the conversion: a huge value must not overflow into silence.
    return int(std::clamp(d, 0.0, 100.0));
}

}  // namespace velmora
