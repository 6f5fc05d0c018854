#pragma once

#include <QList>
#include <QString>

namespace velmora::dbseed {

// One line of the game database seed.
struct SeedEntry {
    QString kind;  // "skill" or "item"
    QString icon;  // file stem of the icon under icons/<kind>/
    QString name;
    QString name_en;       // the English name players also search by
    int duration_sec = 0;  // 0: no single number (NULL in the database)
    QString duration_raw;
    QString family;  // colour group of the icon
    QString icon_path() const { return QStringLiteral("icons/%1/%2.png").arg(kind, icon); }
};

// Parses the seed text; on a bad line returns false with the line and reason in `error`.
bool parse_seed(const QString& text, QList<SeedEntry>* out, QString* error);

}  // namespace velmora::dbseed
