#pragma once

#include <QString>

namespace velmora {

class UpdateUi;

// An install cut short (a kill or a crash of the updater, a power cut) leaves
// its journal in the program folder. The program must not undo it itself: on
// Windows it has already loaded DLLs the undo may have to put back. It copies
// the updater out of the folder, hands the undo to it and ends; the updater
// starts it again once the old version is back. Returns true when the updater
// took over and the program must end now. An install in progress (its
// updater holds the lock) is left alone.
bool hand_over_interrupted_install(const QString& program, UpdateUi& ui);

}  // namespace velmora
