#pragma once

#include <QByteArray>

namespace velmora {

// The publisher's Ed25519 public key the program trusts (32 bytes), fixed when
// the program is built; empty when the build has none.
QByteArray publisher_public_key();
// Replaces the trusted key for the rest of the run. Only code linked into the
// program can call it (the end-to-end test program does), never a setting.
void set_publisher_public_key(const QByteArray& key);

}  // namespace velmora
