#include "cursor_overlay/cursor_config.h"

#include "config/config_owner.h"
#include "cursor_overlay/cursor_highlight_overlay.h"

#include <QColor>

namespace velmora {

void apply_cursor_config(CursorHighlightOverlay& layer) {
    const CursorSettings c = config().model().cursor;
    layer.set_enabled(c.enabled);
    layer.set_style(c.size, c.thickness, QColor(c.color[0], c.color[1], c.color[2], c.color[3]),
                    c.alpha, c.use_image_cursor);
}

CursorSettings cursor_settings_of(const CursorHighlightOverlay& layer) {
    const QVariantMap snapshot = layer.snapshot();
    const QColor color = snapshot.value(QStringLiteral("color")).value<QColor>().toRgb();
    CursorSettings c;
    c.enabled = snapshot.value(QStringLiteral("enabled")).toBool();
    c.size = snapshot.value(QStringLiteral("size")).toInt();
    c.thickness = snapshot.value(QStringLiteral("thickness")).toInt();
    c.alpha = snapshot.value(QStringLiteral("alpha")).toInt();
    c.color = {color.red(), color.green(), color.blue(), color.alpha()};
    c.use_image_cursor = snapshot.value(QStringLiteral("use_image_cursor")).toBool();
    return c;
}

}  // namespace velmora
