#pragma once

#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace velmora::testing {

// Runs SQL statements against an SQLite file (created when missing).
inline bool run_sql(const QString& path, const QStringList& statements,
                    const QList<QVariantList>& binds = {}) {
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        for (int i = 0; ok && i < statements.size(); ++i) {
            QSqlQuery q(db);
            ok = q.prepare(statements[i]);
            for (const QVariant& v : binds.value(i)) q.addBindValue(v);
            ok = ok && q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A database with the real table layout and these rows (kind, name, icon_path, duration_sec,
// duration_raw). With `english` the table also has the English names (a sixth value per row),
// as the shipped file does.
inline bool make_ro_db(const QString& path, const QList<QVariantList>& rows, bool english = false) {
    QStringList sql{QStringLiteral("CREATE TABLE entries (id INTEGER PRIMARY KEY, kind TEXT, "
                                   "name TEXT, icon_path TEXT, duration_sec INTEGER, "
                                   "duration_raw TEXT") +
                    (english ? QStringLiteral(", name_en TEXT)") : QStringLiteral(")"))};
    QList<QVariantList> binds{{}};
    for (const QVariantList& r : rows) {
        sql << (english ? QStringLiteral("INSERT INTO entries (kind, name, icon_path, "
                                         "duration_sec, duration_raw, name_en) "
                                         "VALUES (?, ?, ?, ?, ?, ?)")
                        : QStringLiteral("INSERT INTO entries (kind, name, icon_path, "
                                         "duration_sec, duration_raw) VALUES (?, ?, ?, ?, ?)"));
        binds << r;
    }
    return run_sql(path, sql, binds);
}

inline bool write_png(const QString& path, QColor colour) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(colour);
    return img.save(path, "PNG");
}

}  // namespace velmora::testing
