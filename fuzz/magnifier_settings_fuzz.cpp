// Arbitrary bytes as hud_magnifier.json: every value falls back on its own,
// what is read stays in range, and a save reads back the same.
#include "fuzz_support.h"
#include "magnifier_settings.h"

#include <cmath>

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::magnifier;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fresh_folder(QStringLiteral("magnifier"));
    const QString path = folder + QStringLiteral("/hud_magnifier.json");
    write_file(path, bytes(data, size));
    // No input is an error here: the load gives settings whatever the file holds, and the checks
    // below apply to that result.
    const MagnifierSettings s = load_magnifier_settings(path);
    require(std::isfinite(s.zoom) && s.zoom >= MagnifierSettings::MIN_ZOOM &&
                s.zoom <= MagnifierSettings::MAX_ZOOM,
            "zoom in range");
    // Having no area is a valid result. If there is one, it needs at least one pixel on each side,
    // so a rectangle of 0 by 5 must not get through.
    if (s.area) {
        require(s.area->width() >= 1 && s.area->height() >= 1, "area not empty");
        require(s.area->width() <= MagnifierSettings::MAX_AREA_SIDE &&
                    s.area->height() <= MagnifierSettings::MAX_AREA_SIDE,
                "area not huge");
        require(s.area->x() >= 0 && s.area->y() >= 0, "area inside the client");
    }
    // Overwrites the raw input, so the second load sees only what the save wrote. The zoom is
    // compared exactly, so the saved number needs enough digits to give back the same value.
    require(save_magnifier_settings(path, s), "save");
    const MagnifierSettings again = load_magnifier_settings(path);
    require(again.area == s.area && again.display_offset == s.display_offset && again.zoom == s.zoom,
            "a save reads back the same");
    return 0;
}
