#pragma once

#include "config/json.h"

namespace velmora {

// The truth of a stored JSON value the way a hand-edited file most plausibly
// means it: booleans as they are; numbers true when non-zero; strings, lists
// and maps when non-empty; null false.
bool json_truthy(const Json& v);

}  // namespace velmora
