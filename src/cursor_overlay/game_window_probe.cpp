#include "cursor_overlay/game_window_probe.h"

#include "base/constants.h"

namespace velmora {

const QStringList GAME_PROCESS_STEMS = [] {
    QStringList stems;
    for (const QString& name : GAME_PROCESS_NAMES) stems << name.left(name.lastIndexOf('.'));
    return stems;
}();

namespace {
QString stem_of(const QString& name) {
    const int dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) : name;
}
}  // namespace

bool is_game_process_name(const QString& name) {
    return !name.isEmpty() &&
           (GAME_PROCESS_NAMES.contains(name) || GAME_PROCESS_STEMS.contains(stem_of(name)));
}

QString GameWindowProbe::get_process_image_name(platform::WindowId window) {
    auto& desktop = platform::desktop();
    const quint32 pid = desktop.process_id(window);
    return pid ? desktop.process_image_name(pid).toLower() : QString();
}

bool GameWindowProbe::is_game_ocr_process(platform::WindowId window) {
    auto& desktop = platform::desktop();
    const platform::WindowId root = window ? desktop.root_window(window) : 0;
    if (!root) return false;
    const quint32 pid = desktop.process_id(root);
    const QString name = cache_.lookup(root, pid, [&](platform::WindowId) {
        return pid ? desktop.process_image_name(pid).toLower() : QString();
    });
    if (is_game_process_name(name)) return true;
    return desktop.class_name(root).trimmed().toLower() == QLatin1String("ragnarok");
}

}  // namespace velmora
