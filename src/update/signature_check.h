#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// The publisher's Ed25519 public key the program trusts (32 bytes), fixed when
// the program is built; empty when the build has none.
QByteArray publisher_public_key();
// Replaces the trusted key for the rest of the run. Only code linked into the
// program can call it (the end-to-end test program does), never a setting.
void set_publisher_public_key(const QByteArray& key);

// Checks the detached Ed25519 signature `signature` over the whole file
// `archive` with `public_key`. Returns an empty text when it verifies, else the
// player-facing reason.
QString verify_archive_signature(const QString& archive, const QByteArray& signature,
                                 const QByteArray& public_key);

}  // namespace velmora
