#pragma once

#include "dbsearch/ro_db_entry.h"
#include "dbsearch/ro_db_matcher.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace velmora {

inline const QString RO_DB_FILE_NAME = QStringLiteral("ro_data.db");

// The first existing ro_data.db in the data folder, the program folder and the
// resource folder; "" when there is none.
QString find_ro_db_path();

// Every row of `entries`, rows with a positive duration first, then by name.
// The file is opened read-only on a connection of its own that is removed
// afterwards; any failure gives no rows (and ok=false).
std::vector<RoDbRow> read_ro_db_rows(const QString& path, bool* ok = nullptr);

// The rows of one file with each name's search forms, read once.
struct RoDbSnapshot {
    std::vector<RoDbRow> rows;
    std::vector<PreparedName> names;
};

// Reads a file into a snapshot, and again only when its size or time changed;
// dialogs opened one after another share the rows. A failed read gives an
// empty snapshot and is not kept.
class RoDbCache {
  public:
    static RoDbCache& instance();
    std::shared_ptr<const RoDbSnapshot> get(const QString& path);
    void clear();

  private:
    QString path_;
    qint64 size_ = -1;
    QDateTime modified_;
    std::shared_ptr<const RoDbSnapshot> snapshot_;
};

}  // namespace velmora
