#include "status_settings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace velmora::status_embed {

namespace {
QJsonObject read_object(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}
}  // namespace

QString status_config_path(const QString& data_dir) {
    return QDir(data_dir).filePath(QStringLiteral("status_config.json"));
}

StatusSettings StatusSettings::load(const QString& data_dir) {
    StatusSettings s;
    const QJsonObject o = read_object(status_config_path(data_dir));
    const QString key = o.value(QStringLiteral("track_toggle_key")).toString().trimmed();
    if (!key.isEmpty()) s.track_toggle_key = key;
    s.show_view = o.value(QStringLiteral("show_view")).toBool(false);
    return s;
}

bool StatusSettings::save(const QString& data_dir) const {
    if (data_dir.isEmpty()) return false;
    QDir().mkpath(data_dir);
    const QString path = status_config_path(data_dir);
    QJsonObject o = read_object(path);
    const QString key = track_toggle_key.trimmed();
    o.insert(QStringLiteral("track_toggle_key"), key.isEmpty() ? QStringLiteral("CapsLock") : key);
    o.insert(QStringLiteral("show_view"), show_view);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    return f.commit();
}

}  // namespace velmora::status_embed
