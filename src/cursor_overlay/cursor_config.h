#pragma once

#include <QColor>
#include <QVariantMap>

namespace velmora {

class CursorHighlightOverlay;

// The colour stored under cursor_highlight_color: at least four numbers, each
// brought into 0-255; anything else gives the stored default (120, 255, 80, 235).
QColor cursor_config_color();

// Applies the six cursor_highlight_* keys of CFG to the layer (switch first,
// then the look). Values of the wrong type fall back to their defaults; the
// layer clamps the rest.
void apply_cursor_config(CursorHighlightOverlay& layer);

// Writes a layer snapshot into the six keys of CFG (the caller saves).
void store_cursor_snapshot(const QVariantMap& snapshot);

}  // namespace velmora
