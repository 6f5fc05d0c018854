#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace velmora::magnifier {

// What the magnifier remembers between runs, all relative to the game's client
// area so that it follows the game window wherever it goes.
struct MagnifierSettings {
    std::optional<QRect> area;            // client pixels
    std::optional<QPoint> display_offset;  // display's top-left from the client's top-left
    double zoom = 2.0;                     // display size = area size x zoom

    static constexpr double MIN_ZOOM = 1.0;
    static constexpr double MAX_ZOOM = 8.0;
    static constexpr int MAX_AREA_SIDE = 4096;
};

// Reads the settings file; each value that is missing or broken falls back to
// its default, a file that cannot be read at all gives all defaults.
MagnifierSettings load_magnifier_settings(const QString& path);
// Writes crash-safely (temporary file, flushed, swapped in); false on failure.
bool save_magnifier_settings(const QString& path, const MagnifierSettings& settings);

}  // namespace velmora::magnifier
