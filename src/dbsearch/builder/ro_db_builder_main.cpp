// Builds ro_data.db and the icons it names from the readable seed:
//   ro_db_builder <seed.csv> <resource folder>
#include "icon_tile.h"
#include "seed_csv.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

using namespace velmora::dbseed;

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "ro_db_builder: %s\n", qPrintable(message));
    return 1;
}

bool write_database(const QString& path, const QList<SeedEntry>& entries, QString* error) {
    QFile::remove(path);
    bool ok = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(path);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral(
                     "CREATE TABLE entries (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, "
                     "name TEXT NOT NULL, icon_path TEXT, duration_sec INTEGER, duration_raw "
                     "TEXT, name_en TEXT)")) &&
                 db.transaction() &&
                 q.prepare(
                     QStringLiteral("INSERT INTO entries (kind, name, icon_path, duration_sec, "
                                    "duration_raw, name_en) VALUES (?, ?, ?, ?, ?, ?)"));
            for (const SeedEntry& e : entries) {
                if (!ok) break;
                q.addBindValue(e.kind);
                q.addBindValue(e.name);
                q.addBindValue(e.icon_path());
                q.addBindValue(e.duration_sec > 0 ? QVariant(e.duration_sec)
                                                  : QVariant(QMetaType(QMetaType::Int)));
                q.addBindValue(e.duration_raw);
                q.addBindValue(e.name_en);
                ok = q.exec();
            }
            ok = ok && db.commit();
            if (!ok) *error = q.lastError().text() + db.lastError().text();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // fonts for the icon glyphs
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: ro_db_builder <seed.csv> <resource folder>"));
    QFile seed(args[1]);
    if (!seed.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read ") + args[1]);
    QList<SeedEntry> entries;
    QString error;
    if (!parse_seed(QString::fromUtf8(seed.readAll()), &entries, &error)) return fail(error);

    const QString font = korean_icon_font();
    if (font.isEmpty()) return fail(QStringLiteral("no installed font draws Korean"));
    QList<IconSubject> subjects;
    for (const SeedEntry& e : entries) subjects.append({e.name, e.kind, e.family});
    const QList<IconMark> marks = assign_icon_marks(subjects);
    const QDir out(args[2]);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const SeedEntry& e = entries[i];
        const QString icon = out.filePath(e.icon_path());
        if (!QDir().mkpath(QFileInfo(icon).path()))
            return fail(QStringLiteral("cannot create ") + icon);
        const QImage tile = draw_icon_tile(marks[i], e.kind, e.family, font, 64, &error);
        if (tile.isNull()) return fail(e.name + QStringLiteral(": ") + error);
        if (!tile.save(icon, "PNG")) return fail(QStringLiteral("cannot write ") + icon);
    }
    // Written beside the target and swapped in, so a failed build leaves no half database.
    const QString db = out.filePath(QStringLiteral("ro_data.db"));
    const QString tmp = db + QStringLiteral(".tmp");
    if (!write_database(tmp, entries, &error)) return fail(QStringLiteral("database: ") + error);
    QFile::remove(db);
    if (!QFile::rename(tmp, db)) return fail(QStringLiteral("cannot replace ") + db);
    std::printf("ro_db_builder: %lld entries\n", static_cast<long long>(entries.size()));
    return 0;
}
