#pragma once

#include "platform/desktop.h"
#include "platform/process_name_cache.h"

#include <QString>
#include <QStringList>

namespace velmora {

// GAME_PROCESS_NAMES (app/constants.h) without their extensions.
extern const QStringList GAME_PROCESS_STEMS;

// Whether a window belongs to the game client, by its executable name or its
// window class. The cursor layer keeps its own small cache rather than the
// view window's: it asks at every pointer move and never counts a capture
// program as the game.
class GameWindowProbe {
  public:
    // True for a root window of a game process or of class "ragnarok".
    bool is_game_ocr_process(platform::WindowId window);
    // Lower-case executable name of the window's process (cached); "" when unknown.
    QString get_process_image_name(platform::WindowId window);

    const ProcessNameCache& cache() const { return cache_; }

  private:
    ProcessNameCache cache_{16, 8};
};

// Whether a lower-case executable name is the game's, with or without extension.
bool is_game_process_name(const QString& name);

}  // namespace velmora
