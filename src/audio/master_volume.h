#pragma once

namespace velmora {

// The configuration's "volume" clamped to 0-100; 100 when it is not a number.
int get_master_volume();

}  // namespace velmora
