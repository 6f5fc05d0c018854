/*
 * Merges a view position and its optional extras into the placement held in model_ and mirrors a
 * change to CFG; one method stops there, the other goes on to the save step.
 */
#include "config/config.h"
#include "config/config_owner.h"

namespace velmora {

bool Config::store_view_placement(std::array<int, 2> pos,
                                  std::optional<std::array<double, 2>> anchor_ratio,
                                  std::optional<std::array<double, 5>> screen) {
    model();
    WindowPlacement& p = model_.placement;
    const WindowPlacement before = p;
    p.pos = pos;
    // An absent optional keeps the stored value, so moving the view does not lose its anchor or
    // screen.
    if (anchor_ratio) p.anchor_ratio = anchor_ratio;
    if (screen) p.screen = screen;
    if (p.pos == before.pos && p.anchor_ratio == before.anchor_ratio && p.screen == before.screen)
        return false;
    p.write_into(CFG);
    return true;
}

bool Config::save_view_placement(std::array<int, 2> pos,
                                 std::optional<std::array<double, 2>> anchor_ratio,
                                 std::optional<std::array<double, 5>> screen) {
    const bool changed = store_view_placement(pos, anchor_ratio, screen);
    // Runs even when nothing changed: the result tells about the placement, not about the save.
    save_cfg_logged(CFG);
    return changed;
}

}  // namespace velmora
