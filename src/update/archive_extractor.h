#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

struct ExtractLimits {
    qint64 max_entries = 20000;
    qint64 max_total_bytes = qint64(1) << 30;  // 1 GiB unpacked
};

// Unpacks the zip `archive` into the folder `dest` (created). Only plain files
// and folders whose names stay inside `dest` are accepted; links, devices,
// absolute names, drive letters and ".." refuse the whole archive. On any
// failure `dest` is removed and the player-facing reason is returned; an empty
// text means success.
QString extract_update_archive(const QString& archive, const QString& dest,
                               const ExtractLimits& limits = {});
// The same from bytes in memory: what was checked is exactly what is unpacked.
QString extract_update_archive_bytes(const QByteArray& bytes, const QString& dest,
                                     const ExtractLimits& limits = {});

// Whether an archive entry name is a safe relative path (also used by tests).
bool safe_entry_name(const QString& name);

}  // namespace velmora
