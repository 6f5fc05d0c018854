#pragma once

#include <QString>
#include <QStringList>

#include "velmora_version.h"

namespace velmora {

inline const QString APP_VERSION = QStringLiteral(VELMORA_VERSION);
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
