#include "../overlay/overlay_test_fixture.h"
#include "support/stored_config.h"
#include "base/app_paths.h"
#include "dbsearch/ime_search_line_edit.h"
#include "dbsearch/ro_db_file.h"
#include "dbsearch/ro_db_search_dialog.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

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

    // Every row is a timed effect: a name, an English name, an icon, and its seconds
    // (or, without one timer, duration_raw saying why).
    void every_row_is_complete() {
        bool ok = false;
        const std::vector<RoDbRow> rows = read_ro_db_rows(db_, &ok);
        QVERIFY(ok);
        QVERIFY2(rows.size() >= 400, qPrintable(QString::number(rows.size())));
        QSet<QString> names;
        int skills = 0, items = 0, with_seconds = 0;
        for (const RoDbRow& r : rows) {
            const QString name = ro_db_text(r.name).trimmed();
            const QString kind = ro_db_text(r.kind);
            const QString icon = ro_db_text(r.icon_path);
            const QString raw = ro_db_text(r.duration_raw).trimmed();
            QVERIFY2(!name.isEmpty(), "a row without a name");
            QVERIFY2(!ro_db_text(r.name_en).trimmed().isEmpty(), qPrintable(name));
            QVERIFY2(!names.contains(kind + name), qPrintable("twice: " + name));
            names.insert(kind + name);
            QVERIFY2(kind == "skill" || kind == "item", qPrintable(name));
            (kind == "skill" ? skills : items)++;
            QVERIFY2(icon.startsWith("icons/" + kind + "/"), qPrintable(name + ": " + icon));
            QVERIFY2(!raw.isEmpty(), qPrintable(name + ": duration_raw says what the time is"));
            if (r.duration_sec.isNull()) {
                // No number: the text must give the reason, not a bare figure.
                QVERIFY2(raw.contains(QRegularExpression("[가-힣]")), qPrintable(name));
            } else {
                QVERIFY2(r.duration_sec.typeId() == QMetaType::LongLong ||
                             r.duration_sec.typeId() == QMetaType::Int,
                         qPrintable(name));
                QVERIFY2(r.duration_sec.toLongLong() > 0, qPrintable(name));
                ++with_seconds;
            }
        }
        QVERIFY(skills >= 90);
        QVERIFY(items >= 30);
        qInfo("rows %zu, with seconds %d, skills %d, items %d", rows.size(), with_seconds, skills,
              items);
    }

    // The buffs every player knows, with the seconds they last at the usual level.
    void classic_buffs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("seconds");
        const QList<QPair<QString, int>> anchors = {
            {"블레싱", 240},           {"속도 증가", 240},     {"엔젤러스", 300},
            {"키리에 엘레이송", 120},  {"마니피캇", 90},       {"글로리아", 30},
            {"임포시티오 마누스", 60}, {"아스페르시오", 180},  {"아스무티오", 100},
            {"투핸드 퀴큰", 300},      {"집중력 향상", 240},   {"윈드 워크", 400},
            {"아드레날린 러쉬", 150},  {"오버 트러스트", 100}, {"에너지 코트", 300},
            {"인챈트 포이즌", 165},    {"프로비던스", 180},    {"기공", 600},
            {"밀레니엄 실드", 180},    {"잠룡승천", 165},      {"소드 리젝트", 300},
            {"새우 떼", 180},
        };
        for (const auto& [name, seconds] : anchors)
            QTest::newRow(qPrintable(name)) << name << seconds;
    }
    void classic_buffs() {
        QFETCH(QString, name);
        QFETCH(int, seconds);
        const std::vector<RoDbRow> rows = read_ro_db_rows(db_);
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const RoDbRow& r) {
            return r.kind.toString() == "skill" && r.name.toString() == name;
        });
        QVERIFY2(it != rows.end(), qPrintable(name));
        QCOMPARE(it->duration_sec.toInt(), seconds);
    }

    // The first rows a player gets for what they type: consonants the input method
    // joined, English names and mixed input.
    void first_rows_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("ㅂㄽ") << "ㅂㄽ" << QStringList{"[스킬] 블레싱    (4:00)"};
        QTest::newRow("ㅂㄹㅅ") << "ㅂㄹㅅ" << QStringList{"[스킬] 블레싱    (4:00)"};
        QTest::newRow("ㄳ") << "ㄳ"
                            << QStringList{"[스킬] 가스펠    (1:00)",
                                           "[아이템] 각성 포션    (30:00)"};
        QTest::newRow("ㄳㅂ") << "ㄳㅂ" << QStringList{"[스킬] 고성방가    (5:00)"};
        QTest::newRow("ㅄ") << "ㅄ"
                            << QStringList{"[스킬] 버서크    (5:00)", "[스킬] 바실리카    (0:40)"};
        QTest::newRow("ㅍㄽ") << "ㅍㄽ"
                              << QStringList{"[스킬] 프레스티지    (1:30)",
                                             "[스킬] 프로스트 웨폰    (30:00)"};
        QTest::newRow("no such pair") << "ㅎㄽㅎ" << QStringList{};
        QTest::newRow("ㅍㄹㅂ") << "ㅍㄹㅂ"
                                << QStringList{"[스킬] 프로보크    (0:30)",
                                               "[스킬] 프로비던스    (3:00)"};
        QTest::newRow("bless") << "bless"
                               << QStringList{"[스킬] 블레싱    (4:00)",
                                              "[아이템] 블레싱 스크롤    (4:00)"};
        QTest::newRow("agi: Korean name first")
            << "agi" << QStringList{"[아이템] AGI 사탕    (10:00)", "[스킬] 속도 증가    (4:00)"};
        QTest::newRow("kyrie") << "Kyrie" << QStringList{"[스킬] 키리에 엘레이송    (2:00)"};
        QTest::newRow("assumptio") << "assumptio" << QStringList{"[스킬] 아스무티오    (1:40)"};
        QTest::newRow("two english words")
            << "wind walk" << QStringList{"[스킬] 윈드 워크    (6:40)"};
        QTest::newRow("syllable and initials") << "블ㄹ" << QStringList{"[스킬] 블레싱    (4:00)"};
        QTest::newRow("syllables and initials")
            << "속도 ㅈ" << QStringList{"[스킬] 속도 증가    (4:00)"};
        QTest::newRow("humming") << "험밍" << QStringList{"[스킬] 험밍    (1:00)"};
        QTest::newRow("summon spirit sphere") << "기공" << QStringList{"[스킬] 기공    (10:00)"};
    }
    void first_rows() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, first);
        RoDbCache::instance().clear();
        RoDbSearchDialog d;
        auto* search = d.findChild<ImeSearchLineEdit*>("ro_db_search");
        auto* list = d.findChild<QListWidget*>("ro_db_list");
        search->setText(keyword);
        d.reload();
        QStringList got;
        for (int i = 0; i < list->count() && i < first.size(); ++i) got << list->item(i)->text();
        if (first.isEmpty()) QCOMPARE(list->count(), 0);
        QCOMPARE(got, first);
    }

    // Each generated icon tells its card apart: no two tiles have the same pixels.
    void icons_are_pairwise_different() {
        const std::vector<RoDbRow> rows = read_ro_db_rows(db_);
        QHash<QByteArray, QString> seen;
        for (const RoDbRow& r : rows) {
            const QString file = bin_ + "/resources/" + ro_db_text(r.icon_path);
            QImageReader reader(file);
            const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!image.isNull(), qPrintable(file));
            QVERIFY(image.width() >= 28 && image.height() >= 28);
            const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()),
                                    image.sizeInBytes());
            QVERIFY2(!seen.contains(pixels),
                     qPrintable(ro_db_text(r.name) + " looks like " + seen.value(pixels)));
            seen.insert(pixels, ro_db_text(r.name));
        }
    }

    // A host without a Korean font must fail the build instead of shipping blank tiles.
    void builder_fails_without_a_korean_font() {
        const QString builder = bin_ + "/../tools/ro_db_builder";
        QVERIFY2(QFileInfo(builder).isExecutable(), qPrintable(builder));
        QTemporaryDir out;
        QFile conf(out.filePath("fonts.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("<?xml version=\"1.0\"?><fontconfig><dir>" + out.filePath("no-fonts").toUtf8() +
                   "</dir><cachedir>" + out.filePath("cache").toUtf8() +
                   "</cachedir></fontconfig>");
        conf.close();
        QDir().mkpath(out.filePath("no-fonts"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FONTCONFIG_FILE", conf.fileName());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("QT_QPA_FONTDIR");
        p.setProcessEnvironment(env);
        p.start(builder, {QString(VELMORA_SOURCE_DIR) + "/resources/dbseed/ro_data_seed.csv",
                          out.filePath("res")});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() != 0, p.readAllStandardOutput().constData());
        QVERIFY(!QFileInfo::exists(out.filePath("res/ro_data.db")));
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

    // ㅂ ㄹ ㅅ typed through the input method: ㄹ and ㅅ end up as one letter ㄽ.
    void search_screenshot_through_the_input_method() {
        RoDbCache::instance().clear();
        RoDbSearchDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* search = d.findChild<ImeSearchLineEdit*>("ro_db_search");
        auto* list = d.findChild<QListWidget*>("ro_db_list");
        QTRY_VERIFY(search->hasFocus());
        auto send = [&](const QString& preedit, const QString& commit) {
            QInputMethodEvent e(preedit, {});
            e.setCommitString(commit);
            QApplication::sendEvent(search, &e);
        };
        send("ㅂ", {});
        send("ㄹ", "ㅂ");
        send("ㄽ", {});
        send({}, "ㄽ");
        QCOMPARE(search->text(), QStringLiteral("ㅂㄽ"));
        QTRY_VERIFY(list->count() > 0);
        QCOMPARE(list->item(0)->text(), QStringLiteral("[스킬] 블레싱    (4:00)"));
        QVERIFY(d.grab().save(testing::screenshot_path("ro_db_search_ime_split.png")));
    }

    // Six cards of look-alike skills on the view window: each icon still tells its
    // card apart (looked at by hand).
    void six_similar_cards_screenshot() {
        const QString shipped = bin_ + "/resources/icons/skill/";
        const QStringList stems = {"chemical_protection_weapon",
                                   "chemical_protection_shield",
                                   "chemical_protection_armor",
                                   "chemical_protection_helm",
                                   "aspersio",
                                   "assumptio"};
        const QStringList names = {"웨폰", "실드", "아머", "헬름", "아스페르시오", "아스무티오"};
        testing::OverlayFixture f;
        const QString icons = f.dir.paths().RES_BASE + "/icons/skill/";
        QVERIFY(QDir().mkpath(icons));
        Json fixed = Json::array();
        for (int i = 0; i < stems.size(); ++i) {
            QVERIFY(QFile::copy(shipped + stems[i] + ".png", icons + stems[i] + ".png"));
            Json rec = testing::click_record(qPrintable(stems[i]), qPrintable(names[i]), 600);
            rec["icon"] = ("icons/skill/" + stems[i] + ".png").toStdString();
            fixed.push_back(rec);
        }
        set_stored("fixed_buffs", fixed);
        set_stored("layout_mode", "horizontal");
        f.start();
        f.overlay->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.overlay.get()));
        for (const QString& stem : stems) QVERIFY(f.overlay->cards().fixed_card(stem));
        QVERIFY(f.overlay->grab().save(testing::screenshot_path("ro_db_six_similar_cards.png")));
    }

  private:
    QString bin_;
    QString db_;
    QTemporaryDir data_;
    AppPaths previous_;
};

QTEST_MAIN(TestRoDbShipped)
#include "test_ro_db_shipped.moc"
