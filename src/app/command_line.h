#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The usage text of --help, naming the program as it was started.
QString usage_text(const QString& program_name);
// The text of --version.
QString version_text();

// --help and --version print their text and end the process before anything
// starts (no elevation, no folder, no window): the exit code then; nothing
// when the program is to start. Other arguments are left to the start.
std::optional<int> answer_command_line(int argc, char** argv);

}  // namespace velmora
