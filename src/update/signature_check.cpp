#include "update/signature_check.h"

#include <sodium.h>

namespace velmora {

namespace {
QByteArray& trusted_key() {
#ifdef VELMORA_UPDATE_PUBLIC_KEY
    static QByteArray key = QByteArray::fromHex(VELMORA_UPDATE_PUBLIC_KEY);
#else
    static QByteArray key;
#endif
    return key;
}
}  // namespace

QByteArray publisher_public_key() {
    const QByteArray& k = trusted_key();
    return k.size() == crypto_sign_PUBLICKEYBYTES ? k : QByteArray();
}

void set_publisher_public_key(const QByteArray& key) { trusted_key() = key; }

}  // namespace velmora
