#include "update/zip_digest.h"

#include "update/file_names.h"
#include "update/release_manifest.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <memory>

namespace velmora::zip_digest {

namespace {
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
}  // namespace

std::string file_hashes(const std::string& bytes, std::map<std::string, std::string>& out) {
    out.clear();
    if (sodium_init() < 0) return "cannot start the hash";
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    archive_read_support_filter_none(a.get());
    if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
        return "the archive cannot be read";
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return "the archive cannot be read";
        const char* raw = archive_entry_pathname_utf8(e);
        if (!raw) raw = archive_entry_pathname(e);
        std::string name = raw ? raw : "";
        if (!file_names::safe_relative_name(name)) return "the archive holds an unsafe name";
        if (archive_entry_hardlink(e) || archive_entry_symlink(e)) return "the archive holds a link";
        const auto type = archive_entry_filetype(e);
        if (type == AE_IFDIR) continue;
        if (type != AE_IFREG) return "the archive holds something that is not a file";
        for (char& c : name)
            if (c == '\\') c = '/';
        crypto_hash_sha256_state state;
        crypto_hash_sha256_init(&state);
        const void* buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int d = archive_read_data_block(a.get(), &buf, &size, &offset);
            if (d == ARCHIVE_EOF) break;
            if (d != ARCHIVE_OK && d != ARCHIVE_WARN) return "the archive cannot be read";
            crypto_hash_sha256_update(&state, static_cast<const unsigned char*>(buf), size);
        }
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&state, digest);
        if (!out.emplace(name, release::hex(digest, sizeof digest)).second)
            return "the archive holds a name twice";
    }
    return {};
}

}  // namespace velmora::zip_digest
