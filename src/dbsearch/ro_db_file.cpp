#include "dbsearch/ro_db_file.h"

#include "base/app_paths.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace velmora {

QString find_ro_db_path() {
    const AppPaths& p = paths();
    for (const QString& dir : {p.DATA_DIR, p.BASE, p.RES_BASE}) {
        if (dir.isEmpty()) continue;
        const QString candidate = join_path(dir, RO_DB_FILE_NAME);
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    return {};
}

std::vector<RoDbRow> read_ro_db_rows(const QString& path, bool* ok) {
    if (ok) *ok = false;
    std::vector<RoDbRow> rows;
    if (path.isEmpty() || !QFileInfo(path).isFile()) return rows;
    const QString connection =
        QStringLiteral("ro_db_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool read_all = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // The search only reads: the file is never created, locked for writing or changed.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            // Older files (and other makers') have no English names.
            const bool english =
                db.record(QStringLiteral("entries")).contains(QStringLiteral("name_en"));
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(
                    QStringLiteral("SELECT kind, name, icon_path, duration_sec, duration_raw, ") +
                    (english ? QStringLiteral("name_en") : QStringLiteral("NULL")) +
                    QStringLiteral(" FROM entries ORDER BY (duration_sec IS NOT NULL AND "
                                   "duration_sec > 0) DESC, name ASC"))) {
                while (q.next())
                    rows.push_back(
                        {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
                read_all = !q.lastError().isValid();
            }
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!read_all) rows.clear();
    if (ok) *ok = read_all;
    return rows;
}

RoDbCache& RoDbCache::instance() {
    static RoDbCache cache;
    return cache;
}

std::shared_ptr<const RoDbSnapshot> RoDbCache::get(const QString& path) {
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    if (snapshot_ && path == path_ && size == size_ && modified == modified_) return snapshot_;
    auto snap = std::make_shared<RoDbSnapshot>();
    bool ok = false;
    snap->rows = read_ro_db_rows(path, &ok);
    snap->names.reserve(snap->rows.size());
    for (const RoDbRow& row : snap->rows) snap->names.push_back(prepare_name(ro_db_text(row.name)));
    for (std::size_t i = 0; i < snap->rows.size(); ++i)
        add_english_name(snap->names[i], ro_db_text(snap->rows[i].name_en));
    // A file that was locked or half-written a moment ago may read fine at the
    // next keystroke: only a good read is kept.
    if (!ok) {
        clear();
        return snap;
    }
    path_ = path;
    size_ = size;
    modified_ = modified;
    snapshot_ = std::move(snap);
    return snapshot_;
}

void RoDbCache::clear() {
    path_.clear();
    size_ = -1;
    modified_ = {};
    snapshot_.reset();
}

}  // namespace velmora
