#pragma once
// Shared by the fuzz targets: a broken expectation aborts, so libFuzzer keeps
// the input as a crash.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace velmora::fuzz {

inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// One folder for the whole run; each input starts from an emptied one.
inline const QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    require(dir.isValid(), "temporary folder");
    return dir;
}

inline QString fresh_folder(const QString& name) {
    const QString path = scratch().filePath(name);
    QDir(path).removeRecursively();
    require(QDir().mkpath(path), "make folder");
    return path;
}

inline void write_file(const QString& path, const QByteArray& content) {
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "write input");
    require(f.write(content) == content.size(), "write input fully");
}

// The input cut at the first occurrence of `mark`: the part before it and the
// part after it (everything and nothing without one).
inline std::pair<QByteArray, QByteArray> split_at(const QByteArray& all, const QByteArray& mark) {
    const qsizetype at = all.indexOf(mark);
    if (at < 0) return {all, {}};
    return {all.left(at), all.mid(at + mark.size())};
}

}  // namespace velmora::fuzz
