#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

namespace velmora::testing {

// One entry of a test archive; `kind` picks what libarchive writes.
struct ZipEntry {
    enum Kind { File, Dir, Symlink, Device } kind = File;
    QString name;
    QByteArray data;        // file content
    QString link_target;    // links
    bool executable = false;
};

// A zip archive with exactly these entries (names written as given).
QByteArray build_zip(const QList<ZipEntry>& entries);

// A fresh Ed25519 key pair; sign() makes a detached signature.
struct TestKeys {
    TestKeys();
    QByteArray public_key;
    QByteArray secret_key;
    QByteArray sign(const QByteArray& message) const;
};

// A release manifest for `archive` and its signature, as velmora_sign makes them.
struct SignedRelease {
    QByteArray manifest;
    QByteArray signature;
};
struct ReleaseFacts {
    QString version = QStringLiteral("2.4.0");
    QString platform;          // empty: this build's platform
    qint64 expires_in_s = 86400;  // from now; negative: already expired
};
SignedRelease sign_release(const TestKeys& keys, const QByteArray& archive,
                           const ReleaseFacts& facts = {});
// The names a server offers this build's release under, with a leading "/update/".
QString archive_route();
QString manifest_route();

}  // namespace velmora::testing

Q_DECLARE_METATYPE(velmora::testing::ZipEntry)
