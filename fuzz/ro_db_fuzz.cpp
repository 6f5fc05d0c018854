// The player's ro_data.db. An input that starts like an SQLite file is the
// file itself; any other input is read as rows of typed values (NULL,
// integer, real, text, blob) that are written into a real database first, so
// every kind of value reaches the row decoding and the search.
#include "dbsearch/ro_db_file.h"
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>

#include <cstring>

using namespace velmora;
using namespace velmora::fuzz;

namespace {

// Consumes the input from front to back as bytes, chunks and typed values. Reading past the end
// does not fail: it gives 0 or a shorter chunk, so a caller can ask for more than is left.
class Reader {
  public:
    Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool done() const { return i_ >= n_; }
    uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
    QByteArray take(size_t len) {
        // Cuts the request down to what remains: with 10 bytes, 7 of them used, a request for 8
        // returns 3.
        len = std::min(len, n_ - std::min(i_, n_));
        QByteArray out(reinterpret_cast<const char*>(d_ + i_), qsizetype(len));
        i_ += len;
        return out;
    }
    QVariant value() {
        // One byte selects the type. Once the input is used up, byte() gives 0, so the remaining
        // columns of a started row become NULL.
        switch (byte() % 5) {
        case 0: return QVariant();
        case 1: {
            qint64 v = 0;
            const QByteArray b = take(8);
            // With fewer than 8 bytes left, only those are copied and the rest of v keeps its
            // zeros.
            std::memcpy(&v, b.constData(), size_t(b.size()));
            return QVariant(v);
        }
        case 2: {
            double v = 0;
            const QByteArray b = take(8);
            std::memcpy(&v, b.constData(), size_t(b.size()));
            return QVariant(v);
        }
        // The first byte gives the length, 0 to 47, and the bytes after it give the content.
        // Invalid UTF-8 is replaced here, while the blob below keeps its bytes as they are.
        case 3: return QVariant(QString::fromUtf8(take(byte() % 48)));
        default: return QVariant(take(byte() % 48));
        }
    }

  private:
    const uint8_t* d_;
    size_t n_;
    size_t i_ = 0;
};

bool write_rows(const QString& path, const uint8_t* data, size_t size) {
    Reader in(data, size);
    // Bit 0 adds the name_en column and bit 1 leaves out the column types. A first byte of 3
    // therefore makes six untyped columns, and 0 makes five typed ones.
    const uint8_t flags = in.byte();
    const bool english = flags & 1;
    const QString connection = QStringLiteral("fuzz_writer");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // Typed columns as the builder makes them, or none (any value goes in).
            const QString cols = (flags & 2)
                ? QStringLiteral("kind, name, icon_path, duration_sec, duration_raw")
                : QStringLiteral("kind TEXT, name TEXT, icon_path TEXT, duration_sec INTEGER, duration_raw TEXT");
            ok = q.exec(QStringLiteral("CREATE TABLE entries (") + cols +
                        (english ? QStringLiteral(", name_en TEXT)") : QStringLiteral(")")));
            // One transaction holds all inserts, so up to 64 rows do not each cost a commit of
            // their own.
            db.transaction();
            q.prepare(english ? QStringLiteral("INSERT INTO entries VALUES (?,?,?,?,?,?)")
                              : QStringLiteral("INSERT INTO entries VALUES (?,?,?,?,?)"));
            // Stops at 64 rows, at the end of the input or at the first failed insert. A failure
            // makes the function return false, and the caller then skips the input.
            for (int row = 0; ok && row < 64 && !in.done(); ++row) {
                for (int c = 0; c < (english ? 6 : 5); ++c) q.addBindValue(in.value());
                ok = q.exec();
            }
            db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt's SQL drivers need an application object. It is static because it must outlive this
    // function and hold for every later input.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fresh_folder(QStringLiteral("db"));
    const QString path = folder + QStringLiteral("/ro_data.db");
    // The length 16 takes in the terminating zero byte, which is part of the SQLite header: 15
    // visible characters and one zero.
    static const QByteArray MAGIC("SQLite format 3", 16);
    if (size >= 16 && std::memcmp(data, MAGIC.constData(), 16) == 0)
        write_file(path, bytes(data, size));
    else if (!write_rows(path, data, size))
        return 0;

    // The path is the same for every input, so the cache is emptied first; otherwise rows of an
    // earlier database could be returned.
    RoDbCache::instance().clear();
    const auto snap = RoDbCache::instance().get(path);
    require(snap->rows.size() == snap->names.size(), "one prepared name per row");
    QString keyword;
    for (const RoDbRow& row : snap->rows) {
        const QVariantMap entry = ro_db_entry_map(row);
        require(entry.size() == 5, "five fields");
        const QString item = ro_db_item_text(row);
        const QString duration = ro_db_duration_text(row);
        require(!duration.isEmpty(), "a duration text");
        if (const auto s = ro_db_duration_seconds(row.duration_sec)) require(*s >= 0, "no negative duration");
        // Takes up to three characters from the first row whose name is not empty, so the search
        // below has a keyword that occurs in the data.
        if (keyword.isEmpty()) keyword = ro_db_text(row.name).left(3);
    }
    const std::vector<int> best = rank_matches(snap->names, keyword);
    for (int i : best) require(i >= 0 && size_t(i) < snap->names.size(), "match index");
    // One ranker sees the keyword grow as if typed: for "abc" it gets "", "a", "ab" and "abc".
    // Whatever it carries over from one step to the next must not change the result, so each step
    // is compared with a search from scratch.
    IncrementalRanker typing;
    for (qsizetype n = 0; n <= keyword.size(); ++n)
        require(typing.rank(snap->names, keyword.left(n)) == rank_matches(snap->names, keyword.left(n)),
                "typing ranks as a fresh search");
    return 0;
}
