#include "update/signature_check.h"

#include <QFile>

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

QString verify_archive_signature(const QString& archive, const QByteArray& signature,
                                 const QByteArray& public_key) {
    if (public_key.size() != crypto_sign_PUBLICKEYBYTES)
        return QStringLiteral("이 빌드에는 업데이트 서명 확인 키가 없어 설치할 수 없습니다.");
    if (signature.size() != crypto_sign_BYTES)
        return QStringLiteral("업데이트 서명 파일이 올바르지 않습니다.");
    if (sodium_init() < 0) return QStringLiteral("서명 확인을 시작하지 못했습니다.");
    QFile f(archive);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("업데이트 파일을 읽지 못했습니다.");
    const qint64 size = f.size();
    const uchar* data = size > 0 ? f.map(0, size) : nullptr;
    QByteArray fallback;
    if (!data && size > 0) {
        fallback = f.readAll();
        data = reinterpret_cast<const uchar*>(fallback.constData());
    }
    const int r = crypto_sign_verify_detached(
        reinterpret_cast<const unsigned char*>(signature.constData()), data,
        static_cast<unsigned long long>(size),
        reinterpret_cast<const unsigned char*>(public_key.constData()));
    if (r != 0) return QStringLiteral("업데이트 파일의 서명이 올바르지 않습니다.");
    return {};
}

}  // namespace velmora
