#pragma once

#include "config/cursor_settings.h"

namespace velmora {

class CursorHighlightOverlay;

// Applies the stored cursor highlight to the layer (switch first, then the
// look). The configuration has read the values already; the layer clamps them.
void apply_cursor_config(CursorHighlightOverlay& layer);

// The layer's switch and look as the configuration keeps them.
CursorSettings cursor_settings_of(const CursorHighlightOverlay& layer);

}  // namespace velmora
