#include "zip_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <QDateTime>

#include "update/release_manifest.h"

namespace velmora::testing {

namespace {
la_ssize_t collect(archive*, void* client, const void* buffer, size_t length) {
    static_cast<QByteArray*>(client)->append(static_cast<const char*>(buffer), qsizetype(length));
    return la_ssize_t(length);
}
int no_op(archive*, void*) { return ARCHIVE_OK; }
}  // namespace

QByteArray build_zip(const QList<ZipEntry>& entries) {
    QByteArray out;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open2(a, &out, no_op, collect, no_op, nullptr);
    for (const ZipEntry& z : entries) {
        archive_entry* e = archive_entry_new();
        const QByteArray name = z.name.toUtf8();
        archive_entry_set_pathname_utf8(e, name.constData());
        archive_entry_set_mtime(e, 1700000000, 0);
        switch (z.kind) {
        case ZipEntry::File:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, z.executable ? 0755 : 0644);
            archive_entry_set_size(e, z.data.size());
            break;
        case ZipEntry::Dir:
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
            break;
        case ZipEntry::Symlink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            archive_entry_set_symlink(e, z.link_target.toUtf8().constData());
            break;
        case ZipEntry::Device:
            // Zip writers store only files, folders and links; the type is
            // patched into the central directory afterwards.
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, 0);
            break;
        }
        archive_write_header(a, e);
        if (z.kind == ZipEntry::File && !z.data.isEmpty())
            archive_write_data(a, z.data.constData(), size_t(z.data.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    // Central directory headers come in entry order; bytes 38..41 hold the
    // external attributes, whose upper half is the Unix mode.
    qsizetype pos = 0;
    for (const ZipEntry& z : entries) {
        pos = out.indexOf(QByteArray("PK\x01\x02", 4), pos);
        if (pos < 0) break;
        const quint32 mode = z.kind == ZipEntry::Device ? 0020644 : 0;  // a character device
        if (mode) {
            const quint32 attr = mode << 16;
            for (int i = 0; i < 4; ++i) out[pos + 38 + i] = char((attr >> (8 * i)) & 0xff);
        }
        pos += 4;
    }
    return out;
}

TestKeys::TestKeys() {
    if (sodium_init() < 0) return;
    public_key.resize(crypto_sign_PUBLICKEYBYTES);
    secret_key.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(public_key.data()),
                        reinterpret_cast<unsigned char*>(secret_key.data()));
}

QByteArray TestKeys::sign(const QByteArray& message) const {
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char*>(secret_key.constData()));
    return sig;
}

SignedRelease sign_release(const TestKeys& keys, const QByteArray& archive,
                           const ReleaseFacts& facts) {
    release::Manifest m;
    m.product = release::PRODUCT;
    m.platform = facts.platform.isEmpty() ? std::string(release::THIS_PLATFORM)
                                          : facts.platform.toStdString();
    m.version = facts.version.toStdString();
    m.archive = release::archive_name(m.platform);
    m.size = quint64(archive.size());
    m.sha256 = release::sha256(archive.constData(), std::size_t(archive.size()));
    m.expires = QDateTime::currentSecsSinceEpoch() + facts.expires_in_s;
    SignedRelease r;
    r.manifest = QByteArray::fromStdString(release::format(m));
    r.signature = keys.sign(r.manifest);
    return r;
}

QString archive_route() {
    return QStringLiteral("/update/") + QString::fromStdString(release::archive_name(release::THIS_PLATFORM));
}
QString manifest_route() {
    return QStringLiteral("/update/") + QString::fromStdString(release::manifest_name(release::THIS_PLATFORM));
}

}  // namespace velmora::testing
