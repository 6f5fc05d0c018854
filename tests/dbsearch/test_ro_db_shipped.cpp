#include "base/app_paths.h"
#include "dbsearch/ime_search_line_edit.h"
#include "dbsearch/ro_db_file.h"
#include "dbsearch/ro_db_search_dialog.h"
#include "support/screenshots.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

// What the build puts in the resource folder: the game database, its icons
// and the alert sounds.
class TestRoDbShipped : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        bin_ = qEnvironmentVariable("VELMORA_BIN_DIR");
        QVERIFY(!bin_.isEmpty());
        previous_ = paths();
        set_paths(make_app_paths(bin_, bin_ + "/resources", true, data_.path()));
        db_ = bin_ + "/resources/ro_data.db";
        QVERIFY2(QFileInfo(db_).isFile(), qPrintable(db_));
    }
    void cleanupTestCase() { set_paths(previous_); }

    void every_row_is_complete() {
        bool ok = false;
        const std::vector<RoDbRow> rows = read_ro_db_rows(db_, &ok);
        QVERIFY(ok);
        QVERIFY2(rows.size() >= 150, qPrintable(QString::number(rows.size())));
        QSet<QString> names;
        int skills = 0, items = 0;
        for (const RoDbRow& r : rows) {
            const QString name = ro_db_text(r.name).trimmed();
            const QString kind = ro_db_text(r.kind);
            const QString icon = ro_db_text(r.icon_path);
            QVERIFY2(!name.isEmpty(), "a row without a name");
            QVERIFY2(!names.contains(kind + name), qPrintable("twice: " + name));
            names.insert(kind + name);
            QVERIFY2(kind == "skill" || kind == "item", qPrintable(name));
            (kind == "skill" ? skills : items)++;
            QVERIFY2(icon.startsWith("icons/" + kind + "/"), qPrintable(name + ": " + icon));
            const QString file = bin_ + "/resources/" + icon;
            QImageReader reader(file);
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(name + ": " + file));
            QVERIFY(image.width() >= 28 && image.height() >= 28);
            if (r.duration_sec.isNull()) {
                QVERIFY2(!ro_db_text(r.duration_raw).trimmed().isEmpty(), qPrintable(name));
            } else {
                QVERIFY2(r.duration_sec.typeId() == QMetaType::LongLong ||
                             r.duration_sec.typeId() == QMetaType::Int,
                         qPrintable(name));
                QVERIFY2(r.duration_sec.toLongLong() > 0, qPrintable(name));
            }
        }
        QVERIFY(skills >= 100);
        QVERIFY(items >= 30);
    }

    void shipped_sounds_are_short_distinct_files() {
        const QDir dir(bin_ + "/resources/sounds");
        const QFileInfoList files = dir.entryInfoList({"*.wav", "*.ogg", "*.mp3"}, QDir::Files);
        QVERIFY2(files.size() >= 6, qPrintable(dir.path()));
        QSet<QByteArray> contents;
        for (const QFileInfo& f : files) {
            QVERIFY2(f.size() > 44 && f.size() < 100 * 1024, qPrintable(f.fileName()));
            QFile file(f.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE",
                     qPrintable(f.fileName()));
            contents.insert(bytes);
        }
        QCOMPARE(contents.size(), files.size());
    }

    // Screenshots of the search over the shipped database (looked at by hand).
    void search_screenshots_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("file");
        QTest::newRow("initials") << "ㅂㄹ"
                                  << "[스킬] 블레싱    (4:00)"
                                  << "ro_db_search_initials.png";
        QTest::newRow("syllables") << "블레"
                                   << "[스킬] 블레싱    (4:00)"
                                   << "ro_db_search_syllables.png";
        QTest::newRow("latin") << "str"
                               << "[아이템] STR 사탕    (10:00)"
                               << "ro_db_search_latin.png";
    }
    void search_screenshots() {
        QFETCH(QString, keyword);
        QFETCH(QString, first);
        QFETCH(QString, file);
        RoDbSearchDialog d;
        QCOMPARE(d.db_path(), db_);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* search = d.findChild<ImeSearchLineEdit*>("ro_db_search");
        auto* list = d.findChild<QListWidget*>("ro_db_list");
        search->setText(keyword);
        QTRY_VERIFY(list->count() > 0);
        QCOMPARE(list->item(0)->text(), first);
        QVERIFY(!list->item(0)->icon().isNull());
        QVERIFY(d.grab().save(testing::screenshot_path(file)));
    }

  private:
    QString bin_;
    QString db_;
    QTemporaryDir data_;
    AppPaths previous_;
};

QTEST_MAIN(TestRoDbShipped)
#include "test_ro_db_shipped.moc"
