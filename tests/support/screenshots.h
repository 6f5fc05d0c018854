#pragma once

#include <QString>
#include <QStringList>

namespace velmora::testing {

// build/screenshots/<name>, the folder created.
QString screenshot_path(const QString& name);
// Grabs the whole X screen into build/screenshots/<name> (needs the X session).
void screenshot_root(const QString& name);
// Runs xdotool with these arguments and waits for it; true on exit code 0.
bool xdotool(const QStringList& args);

}  // namespace velmora::testing
