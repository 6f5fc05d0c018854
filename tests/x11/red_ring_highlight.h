#pragma once

#include "support/stored_config.h"

// The highlight the x11 pictures look for: a red ring, 60 px, with the view's
// cards kept out of the pictures.
inline void store_red_ring_highlight() {
    set_stored("cursor_highlight_enabled", true);
    set_stored("cursor_highlight_size", 60);
    set_stored("cursor_highlight_thickness", 4);
    set_stored("cursor_highlight_alpha", 120);
    set_stored("cursor_highlight_color", velmora::Json::array({255, 0, 0, 255}));
    set_stored("cursor_highlight_use_image_cursor", false);
    set_stored("overlay_view_visible", false);
}
