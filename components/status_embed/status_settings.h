#pragma once

#include <QString>

namespace velmora::status_embed {

// The component's own file, status_config.json in the data folder.
struct StatusSettings {
    QString track_toggle_key = QStringLiteral("CapsLock");
    bool show_view = false;

    static StatusSettings load(const QString& data_dir);
    // Keeps keys it does not know; returns false when the file cannot be written.
    bool save(const QString& data_dir) const;
};

QString status_config_path(const QString& data_dir);

}  // namespace velmora::status_embed
