#pragma once

#include <QString>

namespace velmora::platform {

// Prints text on standard output for the person who typed the command. A
// windowed Windows program has no console of its own: it writes to the one
// it was started from, when there is one.
void print_to_console(const QString& text);

}  // namespace velmora::platform
