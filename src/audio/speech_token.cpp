#include "audio/speech_token.h"

#include <QCryptographicHash>
#include <atomic>
#include <vector>

namespace velmora {

namespace {
std::atomic<qint64> g_skew{0};

constexpr qint64 WIN_EPOCH_OFFSET_S = 11644473600LL;
const char PREAMBLE[] = "Copyright (C) Microsoft Corporation. All rights reserved.";

inline quint32 rot16(quint32 v) { return (v << 16) | (v >> 16); }

quint32 le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

void put_le32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// The 64-bit keyed checksum the service expects in front of the hash.
QByteArray cs64(const QByteArray& message, const QByteArray& hash) {
    QByteArray m = message;
    while (m.size() % 4) m.append('\0');
    std::vector<quint32> words;
    for (int i = 0; i < m.size(); i += 4) words.push_back(le32(m.constData() + i));
    if (words.size() % 2) words.push_back(0);
    const quint32 a = le32(hash.constData()) | 1u;
    const quint32 b = le32(hash.constData() + 4) | 1u;

    quint32 acc = 0, last = 0;
    for (size_t i = 0; i < words.size(); i += 2) {
        const quint32 x = words[i], y = words[i + 1];
        quint32 t = rot16(rot16(x) * 0xEF0569FBu + x * a);
        quint32 q = t * 0x76F50F34u;
        acc += rot16(q) * 0xC3EFEA97u + q;
        t = rot16(rot16(y) * 0xC31713DBu + y * b);
        q = t * 0x1881CE3Cu;
        last = rot16(q) * 0x35BD1EC9u + q;
        acc += last;
    }
    quint32 s = 0, acc2 = 0;
    for (size_t i = 0; i < words.size(); i += 2) {
        const quint32 x = words[i], y = words[i + 1];
        s = (s + x) * a;
        for (quint32 c : {0xCF98B111u, 0x87085B9Fu, 0x12CEB96Du, 0x257E1D83u}) s = rot16(s) * c;
        quint32 t = (y + s) * b;
        t = rot16(t) * 0xA27416F5u;
        t = rot16(t) * 0xD38396FFu;
        acc2 += s;
        s = rot16(rot16(t) * 0x7C932B89u) * 0xBFA49F69u;
        acc2 += s;
    }
    QByteArray out;
    put_le32(out, last ^ s);
    put_le32(out, acc ^ acc2);
    return out;
}
}  // namespace

QString speech_gec_token(qint64 unix_seconds, const QString& trusted_client_token) {
    qint64 t = unix_seconds + WIN_EPOCH_OFFSET_S;
    t -= t % 300;
    const QByteArray s = QByteArray::number(t) + "0000000" + trusted_client_token.toLatin1();
    const QByteArray m = QByteArray(PREAMBLE) + s;
    const QByteArray h = QCryptographicHash::hash(m, QCryptographicHash::Sha256);
    return QString::fromLatin1(cs64(m, h).toHex().toUpper() + '-' + h.toHex().toUpper());
}

qint64 speech_clock_skew_s() { return g_skew.load(); }
void add_speech_clock_skew_s(qint64 delta) { g_skew.fetch_add(delta); }
void reset_speech_clock_skew() { g_skew.store(0); }

}  // namespace velmora
