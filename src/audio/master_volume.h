#pragma once

namespace velmora {

// The stored volume clamped to 0-100; 100 when it cannot be read.
int get_master_volume();

}  // namespace velmora
