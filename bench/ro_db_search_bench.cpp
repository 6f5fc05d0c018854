// The game database search over a generated 30,000-row database: how long the
// dialog takes to open (rows read cold, then shared) and how long one
// keystroke's reload takes (the work the debounce runs), as p50/p99/max.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

#include "base/app_paths.h"
#include "dbsearch/ro_db_file.h"
#include "dbsearch/ro_db_search_dialog.h"

using namespace velmora;

namespace {

constexpr int ROWS = 30000;

QString random_name(QRandomGenerator& rng) {
    if (rng.bounded(5) == 0) {  // a fifth Latin, like item names with stat letters
        static const char* words[] = {"STR",   "AGI",    "Sword", "Potion",
                                      "Bless", "Elixir", "HE",    "Job"};
        return QStringLiteral("%1 %2").arg(words[rng.bounded(8)]).arg(rng.bounded(1000));
    }
    QString name;
    const int syllables = 2 + rng.bounded(7);
    for (int i = 0; i < syllables; ++i) {
        name.append(QChar(char16_t(0xAC00 + rng.bounded(11172))));
        if (i > 0 && rng.bounded(4) == 0) name.append(QLatin1Char(' '));
    }
    return name;
}

// Every row has an English name too, as the shipped database does.
QString random_english(QRandomGenerator& rng) {
    static const char* words[] = {"Increase", "Blessing", "Spirit", "Potion", "Guard",
                                  "Quicken",  "Shield",   "Aura",   "Scroll", "Walk"};
    return QStringLiteral("%1 %2 %3")
        .arg(words[rng.bounded(10)], words[rng.bounded(10)])
        .arg(rng.bounded(1000));
}

bool build_db(const QString& path) {
    QRandomGenerator rng(1234);
    QRandomGenerator english_rng(99);  // its own, so the names stay those of earlier runs
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(
                       "CREATE TABLE entries (kind TEXT, name TEXT, icon_path TEXT, "
                       "duration_sec INTEGER, duration_raw TEXT, name_en TEXT)");
        ok = ok && db.transaction();
        ok = ok && q.prepare("INSERT INTO entries VALUES (?, ?, ?, ?, ?, ?)");
        for (int i = 0; ok && i < ROWS; ++i) {
            // Real names the player types below, among the noise.
            const QString name =
                i < 4 ? QStringList{"블레싱", "블레싱 스크롤", "속도 증가", "Blessing"}[i]
                      : random_name(rng);
            q.addBindValue(rng.bounded(2) ? "skill" : "item");
            q.addBindValue(name);
            q.addBindValue(QStringLiteral("icons/skill/i%1.png").arg(i % 50));
            q.addBindValue(rng.bounded(4) ? QVariant(rng.bounded(3600)) : QVariant());
            q.addBindValue("raw");
            q.addBindValue(
                i < 4 ? QStringList{"Blessing", "Blessing Scroll", "Increase AGI", "Blessing"}[i]
                      : random_english(english_rng));
            ok = q.exec();
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("bench");
    return ok;
}

// CPU time of this thread, so a busy machine's waiting is not counted as work.
double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString base = tmp.filePath("base");
    QDir().mkpath(base + "/resources/icons/skill");
    QDir().mkpath(base + "/data");
    set_paths(make_app_paths(base, base + "/resources", true, base + "/data"));
    for (int i = 0; i < 50; ++i) {
        QImage img(64, 64, QImage::Format_ARGB32);
        img.fill(QColor::fromHsv(i * 7, 200, 200));
        img.save(QStringLiteral("%1/resources/icons/skill/i%2.png").arg(base).arg(i));
    }
    if (!build_db(base + "/data/ro_data.db")) {
        std::puts("ro_db_search_bench: could not build the database");
        return 0;
    }

    QElapsedTimer t;
    std::vector<double> cold, cold_cpu, warm, warm_cpu;
    for (int i = 0; i < 5; ++i) {
        RoDbCache::instance().clear();
        double cpu = thread_cpu_ms();
        t.start();
        { RoDbSearchDialog d; }
        cold.push_back(t.nsecsElapsed() / 1e6);
        cold_cpu.push_back(thread_cpu_ms() - cpu);
        cpu = thread_cpu_ms();
        t.start();
        { RoDbSearchDialog d; }
        warm.push_back(t.nsecsElapsed() / 1e6);
        warm_cpu.push_back(thread_cpu_ms() - cpu);
    }
    std::printf(
        "rows %d\nopen, rows read (ms wall / cpu): p50 %.1f / %.1f  max %.1f / %.1f\n"
        "open, rows shared (ms wall / cpu): p50 %.2f / %.2f  max %.2f / %.2f\n",
        ROWS, percentile(cold, 0.5), percentile(cold_cpu, 0.5), percentile(cold, 1.0),
        percentile(cold_cpu, 1.0), percentile(warm, 0.5), percentile(warm_cpu, 0.5),
        percentile(warm, 1.0), percentile(warm_cpu, 1.0));

    const QStringList words = {"블레싱", "ㅂㄹㅅ", "속도 증가", "ㅅㄷㅈㄱ",
                               "bless",  "potion", "str 1"};
    RoDbSearchDialog d;
    auto* search = d.findChild<QLineEdit*>("ro_db_search");
    std::vector<double> all, all_cpu;
    for (const QString& w : words) {
        std::vector<double> per_word, per_word_cpu;
        for (int round = 0; round < 10; ++round) {
            search->setText(QString());
            d.reload();
            for (int n = 1; n <= w.size(); ++n) {
                search->setText(w.left(n));
                const double cpu = thread_cpu_ms();
                t.start();
                d.reload();
                const double ms = t.nsecsElapsed() / 1e6;
                per_word.push_back(ms);
                per_word_cpu.push_back(thread_cpu_ms() - cpu);
            }
        }
        all.insert(all.end(), per_word.begin(), per_word.end());
        all_cpu.insert(all_cpu.end(), per_word_cpu.begin(), per_word_cpu.end());
        std::printf("keystroke reload \"%s\" (ms wall / cpu): p50 %.2f / %.2f  p99 %.2f / %.2f\n",
                    qPrintable(w), percentile(per_word, 0.5), percentile(per_word_cpu, 0.5),
                    percentile(per_word, 0.99), percentile(per_word_cpu, 0.99));
    }
    std::printf(
        "keystroke reload, all %zu (ms wall / cpu): p50 %.2f / %.2f  p99 %.2f / %.2f  "
        "max %.2f / %.2f (budget 10)\n",
        all.size(), percentile(all, 0.5), percentile(all_cpu, 0.5), percentile(all, 0.99),
        percentile(all_cpu, 0.99), percentile(all, 1.0), percentile(all_cpu, 1.0));
    return 0;
}
