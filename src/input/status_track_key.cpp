#include "input/status_track_key.h"

#include <QFile>

#include "base/app_paths.h"
#include "base/constants.h"
#include "config/json.h"
#include "base/hotkey_string.h"

namespace velmora {

namespace {

QString parse_track_key(const QByteArray& bytes) {
    const Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr,
                                 /*allow_exceptions=*/false);
    if (!doc.is_object()) return STATUS_TRACK_TOGGLE_KEY;
    const auto it = doc.find("track_toggle_key");
    if (it == doc.end() || !it->is_string()) return STATUS_TRACK_TOGGLE_KEY;
    const QString key = normalize_hotkey_string(qs(it->get<std::string>()));
    return key.isEmpty() ? STATUS_TRACK_TOGGLE_KEY : key;
}

}  // namespace

QString get_status_track_toggle_key() {
    // The poller asks 50 times a second; the read is cheap, the parse is only
    // repeated when the bytes changed. Comparing content rather than mtime also
    // catches two same-sized writes within one file-system timestamp tick.
    static QString last_path;
    static QByteArray last_bytes;
    static QString last_key = STATUS_TRACK_TOGGLE_KEY;
    const QString path = join_path(paths().DATA_DIR, QStringLiteral("status_config.json"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return STATUS_TRACK_TOGGLE_KEY;
    const QByteArray bytes = file.readAll();
    if (path == last_path && bytes == last_bytes) return last_key;
    const QString key = parse_track_key(bytes);
    last_path = path;
    last_bytes = bytes;
    last_key = key;
    return key;
}

}  // namespace velmora
