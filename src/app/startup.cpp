#include "app/startup.h"

#include "app/app_paths.h"
#include "app/app_style.h"
#include "app/constants.h"
#include "app/data_layout.h"
#include "app/elevation.h"
#include "app/velmora_application.h"
#include "audio/player_sound_backend.h"
#include "config/config.h"
#include "platform/desktop.h"
#include "platform/executable_path.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QStyleFactory>

namespace velmora {

void init_folder_constants(const char* argv0) {
    const QString base = QFileInfo(platform::executable_path(argv0)).absolutePath();
    // A packaged build carries its read-only resources in a folder of their own
    // beside the executable; without one, resources are read from BASE itself.
    const QString res_dir = join_path(base, "resources");
    const bool packaged = QFileInfo(res_dir).isDir();
    const QString res_base = packaged ? res_dir : base;
    set_paths(make_app_paths(base, res_base, packaged, QString()));
    set_paths(make_app_paths(base, res_base, packaged, _pick_data_dir(base)));
}

bool startup_phase_a(int argc, char** argv) {
    if (!ensure_admin(argc, argv)) return false;
    init_folder_constants(argc > 0 ? argv[0] : nullptr);
    _prepare_data_layout();
    _remove_leftover_logs();
    CFG = load_cfg();
    _normalize_legacy_tts_voices();
    return true;
}

int startup_phase_b(int& argc, char** argv) {
    platform::desktop().set_app_user_model_id(APP_USER_MODEL_ID);
    VelmoraApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (!IS_WINDOWS) QFont::insertSubstitution("Malgun Gothic", "NanumGothic");
    app.setStyleSheet(APP_STYLE_SHEET);
    SoundSystem sound_system;  // SFX and the sound backend, for the life of the event loop
    return app.exec();
}

}  // namespace velmora
