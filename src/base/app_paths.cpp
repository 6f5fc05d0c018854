/*
 * Derives the program's folder and file paths from a few roots and holds one process-wide copy of
 * them. make_app_paths only builds strings and creates nothing on disk; set_paths stores the
 * result and paths() hands it out. Until set_paths has run, paths() gives a struct of empty
 * strings.
 */
#include "base/app_paths.h"

#include <QDir>

namespace velmora {

namespace {
AppPaths& current() {
    static AppPaths p;
    return p;
}
}  // namespace

// An absolute b comes back unchanged, because QDir::filePath then ignores the folder.
QString join_path(const QString& a, const QString& b) { return QDir(a).filePath(b); }

AppPaths make_app_paths(const QString& base, const QString& res_base, bool packaged,
                        const QString& data_dir, const QString& user_base) {
    AppPaths p;
    p.BASE = QDir::cleanPath(base);
    p.USER_BASE = user_base.isEmpty() ? p.BASE : QDir::cleanPath(user_base);
    p.RES_BASE = QDir::cleanPath(res_base);
    p.packaged = packaged;
    p.DATA_DIR = QDir::cleanPath(data_dir);
    p.ICON_DIR = join_path(p.USER_BASE, "icons");
    p.SOUND_DIR = join_path(p.USER_BASE, "sounds");
    p.DATA_DEBUG_DIR = join_path(p.DATA_DIR, "debug");
    p.DATA_CACHE_DIR = join_path(p.DATA_DIR, "cache");
    p.DATA_BACKUP_DIR = join_path(p.DATA_DIR, "backup");
    p.TTS_CACHE_DIR = join_path(p.DATA_CACHE_DIR, "tts");
    p.HUD_SELECT_COMMAND_PATH = join_path(p.DATA_DIR, "hud_magnifier.select");
    p.PRIVATE_ASSET_DIR = join_path(p.RES_BASE, "assets_private");
    p.APP_ICON_PATH = join_path(p.PRIVATE_ASSET_DIR, "app.ico");
    p.CFG_PATH = join_path(p.DATA_DIR, "config.json");
    return p;
}

const AppPaths& paths() { return current(); }

void set_paths(const AppPaths& p) { current() = p; }

}  // namespace velmora
