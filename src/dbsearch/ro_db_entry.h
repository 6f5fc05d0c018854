#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace velmora {

// One row of the game database's `entries` table, as read.
struct RoDbRow {
    QVariant kind;
    QVariant name;
    QVariant icon_path;
    QVariant duration_sec;
    QVariant duration_raw;
    QVariant name_en;  // the English name; NULL in a database without that column
};

// The row as the dialog hands it to its caller: the five column names as keys
// (the English name only serves the search).
QVariantMap ro_db_entry_map(const RoDbRow& row);
// A column value as text; NULL gives "".
QString ro_db_text(const QVariant& value);
// Whole seconds of a usable duration: an integer (or a number that reads as
// one) of 0 or more; none for NULL, text, blobs and negative values.
std::optional<qint64> ro_db_duration_seconds(const QVariant& duration_sec);
// "-" for NULL, M:SS for a usable duration, otherwise duration_raw or "-".
QString ro_db_duration_text(const RoDbRow& row);
// "[스킬] 이름    (4:00)" as a list item shows it.
QString ro_db_item_text(const RoDbRow& row);

}  // namespace velmora
