#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// A file beside the program that says a package manager installed this copy
// (the .deb ships it); such a copy is updated by the package manager only.
inline constexpr const char* PACKAGE_MANAGED_MARKER = "package-managed";

// Why this copy cannot replace itself, for the player (where its updates come
// from instead), or an empty text when it can: a publisher key is built in,
// no package manager owns it and its program folder is writable.
QString self_update_blocker(const QByteArray& public_key, const QString& program_dir);

}  // namespace velmora
