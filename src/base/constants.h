#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// Defined in app_version.cpp alone, so that a build can carry another version by
// linking another definition (the Windows lane's newer release) and a new
// version number rebuilds one file.
extern const QString APP_VERSION;
inline const QString APP_USER_MODEL_ID = QStringLiteral("rag.utility.velmora");
inline constexpr int KEY_POLLER_INTERVAL_MS = 20;
inline constexpr int SHARED_FX_INTERVAL_MS = 50;
inline const QString STATUS_TRACK_TOGGLE_KEY = QStringLiteral("CapsLock");
inline const QStringList GAME_PROCESS_NAMES = {
    QStringLiteral("ragexe.exe"),   QStringLiteral("ragexere.exe"), QStringLiteral("clragexe.exe"),
    QStringLiteral("sakexe.exe"),   QStringLiteral("ragnarok.exe"), QStringLiteral("laughtale.exe"),
    QStringLiteral("latale.exe")};
#ifdef Q_OS_WIN
inline constexpr bool IS_WINDOWS = true;
#else
inline constexpr bool IS_WINDOWS = false;
#endif

}  // namespace velmora
