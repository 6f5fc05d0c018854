#pragma once

#include <QString>

namespace velmora {

// The folder constants, fixed once at start-up (absolute, native separators not required).
struct AppPaths {
    QString BASE;       // folder of the running executable
    // Where the program's writable folders live: BASE, or the user's own
    // Velmora folder when the program folder cannot be written (an install).
    QString USER_BASE;
    QString RES_BASE;   // packaged read-only resources; BASE when not packaged separately
    bool packaged = false;  // RES_BASE is a resource folder of its own
    QString DATA_DIR;
    QString ICON_DIR;
    QString SOUND_DIR;
    QString DATA_DEBUG_DIR;
    QString DATA_CACHE_DIR;
    QString DATA_BACKUP_DIR;
    QString TTS_CACHE_DIR;
    QString HUD_SELECT_COMMAND_PATH;
    QString PRIVATE_ASSET_DIR;
    QString APP_ICON_PATH;
    QString CFG_PATH;
};

// Fills every derived constant from the roots; an empty user_base means BASE.
AppPaths make_app_paths(const QString& base, const QString& res_base, bool packaged,
                        const QString& data_dir, const QString& user_base = {});

// The process's folder constants.
const AppPaths& paths();
// Sets them (start-up, and tests pointing the program at a temporary folder).
void set_paths(const AppPaths& p);

// Joins path pieces with "/" (Qt accepts it on every platform).
QString join_path(const QString& a, const QString& b);

}  // namespace velmora
