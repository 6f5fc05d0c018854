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

}  // namespace velmora::testing

Q_DECLARE_METATYPE(velmora::testing::ZipEntry)
