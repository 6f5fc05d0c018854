#include "dbsearch/ime_search_line_edit.h"
#include "dbsearch/ro_db_file.h"
#include "dbsearch/ro_db_icon.h"
#include "dbsearch/ro_db_search_dialog.h"
#include "ro_db_fixtures.h"
#include "support/temp_data_dir.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace velmora;
using namespace velmora::testing;

namespace {

const QVariant NUL;

struct Parts {
    QLabel* info;
    ImeSearchLineEdit* search;
    QListWidget* list;
    QPushButton* add;
};

Parts parts_of(RoDbSearchDialog& d) {
    QPushButton* add = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("추가")) add = b;
    return {d.findChild<QLabel*>("ro_db_info"), d.findChild<ImeSearchLineEdit*>("ro_db_search"),
            d.findChild<QListWidget*>("ro_db_list"), add};
}

QStringList texts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Types a keyword and waits until the debounced reload has shown `expected`.
bool search_for(RoDbSearchDialog& d, const QString& keyword, const QStringList& expected) {
    Parts p = parts_of(d);
    p.search->setText(keyword);
    return QTest::qWaitFor([&] { return texts(p.list) == expected; }, 5000);
}

}  // namespace

class TestRoDbSearchDialog : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        tmp_ = std::make_unique<TempDataDir>(true);
        RoDbCache::instance().clear();
        QDir().mkpath(tmp_->paths().RES_BASE + "/icons/skill");
        QVERIFY(write_png(tmp_->paths().RES_BASE + "/icons/skill/bless.png", Qt::blue));
    }
    void cleanup() {
        RoDbCache::instance().clear();
        tmp_.reset();
    }

    void finds_the_database_data_folder_first() {
        QCOMPARE(find_ro_db_path(), QString());
        const QString res = tmp_->paths().RES_BASE + "/ro_data.db";
        const QString base = tmp_->paths().BASE + "/ro_data.db";
        const QString data = tmp_->paths().DATA_DIR + "/ro_data.db";
        QVERIFY(make_ro_db(res, {}));
        QCOMPARE(find_ro_db_path(), res);
        QVERIFY(make_ro_db(base, {}));
        QCOMPARE(find_ro_db_path(), base);
        QVERIFY(make_ro_db(data, {}));
        QCOMPARE(find_ro_db_path(), data);
    }

    void lists_matches_in_order_with_icons() {
        const QString db = tmp_->paths().DATA_DIR + "/ro_data.db";
        QVERIFY(make_ro_db(db, {{"skill", "블레싱", NUL, NUL, "raw"},
                                {"skill", "블레싱", "icons/skill/bless.png", 240, NUL},
                                {"skill", "브라기의 시", NUL, NUL, "연주 중"},
                                {"item", "성스러운 블레싱", NUL, 60, NUL},
                                {"skill", "Blessing", NUL, 10, NUL}}));
        RoDbSearchDialog d;
        Parts p = parts_of(d);
        QCOMPARE(d.windowTitle(), QStringLiteral("타이머 추가"));
        QCOMPARE(p.info->text(), "DB: " + db);
        QVERIFY(p.add->isEnabled());
        QCOMPARE(p.list->count(), 0);  // an empty keyword lists nothing

        // The positive duration comes first among equal names.
        QVERIFY(search_for(d, "ㅂㄹ",
                           {"[스킬] 블레싱    (4:00)", "[스킬] 블레싱    (-)",
                            "[스킬] 브라기의 시    (-)", "[아이템] 성스러운 블레싱    (1:00)"}));
        QCOMPARE(p.list->currentRow(), 0);
        QVERIFY(!p.list->item(0)->icon().isNull());
        QVERIFY(p.list->item(1)->icon().isNull());
        QCOMPARE(p.list->iconSize(), QSize(28, 28));
        QVERIFY(search_for(d, "bLESS", {"[스킬] Blessing    (0:10)"}));
        QVERIFY(search_for(d, "없는이름", {}));
    }

    void composition_text_drives_the_list_before_commit() {
        QVERIFY(make_ro_db(tmp_->paths().DATA_DIR + "/ro_data.db",
                           {{"skill", "블레싱", NUL, 240, NUL}, {"item", "블핑크", NUL, 60, NUL}}));
        RoDbSearchDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Parts p = parts_of(d);
        QTRY_VERIFY(p.search->hasFocus());

        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("블"));
        QApplication::sendEvent(p.search, &commit);
        QTRY_COMPARE(texts(p.list),
                     QStringList({"[스킬] 블레싱    (4:00)", "[아이템] 블핑크    (1:00)"}));

        // 레 is still being composed: the field's text is only 블, yet the list follows 블레.
        QInputMethodEvent compose(QStringLiteral("레"), {});
        QApplication::sendEvent(p.search, &compose);
        QCOMPARE(p.search->text(), QStringLiteral("블"));
        QCOMPARE(p.search->current_search_text(), QStringLiteral("블레"));
        QTRY_COMPARE(texts(p.list), QStringList({"[스킬] 블레싱    (4:00)"}));

        QInputMethodEvent done;
        done.setCommitString(QStringLiteral("레"));
        QApplication::sendEvent(p.search, &done);
        QCOMPARE(p.search->current_search_text(), QStringLiteral("블레"));
        QTRY_COMPARE(texts(p.list), QStringList({"[스킬] 블레싱    (4:00)"}));

        // Losing the focus drops a composition the input method abandoned.
        QInputMethodEvent again(QStringLiteral("ㅋ"), {});
        QApplication::sendEvent(p.search, &again);
        QCOMPARE(p.search->current_search_text(), QStringLiteral("블레ㅋ"));
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(p.search, &out);
        QCOMPARE(p.search->current_search_text(), QStringLiteral("블레"));
    }

    // The 2-set input method joins ㄹ and ㅅ typed without a vowel into ㄽ, first in the
    // composition and then in the committed text; both still find 블레싱 by ㅂㄹㅅ.
    void double_final_letters_from_the_input_method() {
        QVERIFY(make_ro_db(tmp_->paths().DATA_DIR + "/ro_data.db",
                           {{"skill", "블레싱", NUL, 240, NUL},
                            {"skill", "브라기의 시", NUL, NUL, "연주"},
                            {"skill", "바실리카", NUL, 60, NUL},
                            {"item", "각성 포션", NUL, 1800, NUL}}));
        RoDbSearchDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Parts p = parts_of(d);
        QTRY_VERIFY(p.search->hasFocus());
        auto send = [&](const QString& preedit, const QString& commit) {
            QInputMethodEvent e(preedit, {});
            e.setCommitString(commit);
            QApplication::sendEvent(p.search, &e);
        };
        const QStringList bless = {"[스킬] 블레싱    (4:00)"};

        send("ㅂ", {});
        QTRY_COMPARE(texts(p.list),
                     QStringList({"[스킬] 블레싱    (4:00)", "[스킬] 바실리카    (1:00)",
                                  "[스킬] 브라기의 시    (-)"}));
        send("ㄹ", "ㅂ");  // a second consonant: the first is committed
        QTRY_COMPARE(texts(p.list),
                     QStringList({"[스킬] 블레싱    (4:00)", "[스킬] 브라기의 시    (-)"}));
        send("ㄽ", {});  // the third joins the second
        QCOMPARE(p.search->current_search_text(), QStringLiteral("ㅂㄽ"));
        QTRY_COMPARE(texts(p.list), bless);
        send({}, "ㄽ");  // committed as it stands
        QCOMPARE(p.search->text(), QStringLiteral("ㅂㄽ"));
        QTRY_COMPARE(texts(p.list), bless);

        p.search->clear();
        send("ㄱ", {});
        send("ㄳ", {});
        QTRY_COMPARE(texts(p.list), QStringList({"[아이템] 각성 포션    (30:00)"}));
        send({}, "ㄳ");
        QTRY_COMPARE(texts(p.list), QStringList({"[아이템] 각성 포션    (30:00)"}));
        p.search->clear();
        send("ㅄ", {});
        QTRY_COMPARE(texts(p.list), QStringList({"[스킬] 바실리카    (1:00)"}));
    }

    // English names find rows too, always after the rows the Korean names find.
    void english_names_come_after_korean_matches() {
        QVERIFY(make_ro_db(tmp_->paths().DATA_DIR + "/ro_data.db",
                           {{"skill", "블레싱", NUL, 240, NUL, "Blessing"},
                            {"item", "블레싱 스크롤", NUL, 240, NUL, "Blessing Scroll"},
                            {"item", "bless 토큰", NUL, NUL, "x", "Token"},
                            {"skill", "속도 증가", NUL, 240, NUL, "Increase AGI"},
                            {"skill", "호밍", NUL, 60, NUL, NUL}},
                           true));
        RoDbSearchDialog d;
        QVERIFY(search_for(d, "bless",
                           {"[아이템] bless 토큰    (-)", "[스킬] 블레싱    (4:00)",
                            "[아이템] 블레싱 스크롤    (4:00)"}));
        QVERIFY(search_for(d, "AGI", {"[스킬] 속도 증가    (4:00)"}));
        QVERIFY(search_for(d, "ssing",
                           {"[스킬] 블레싱    (4:00)", "[아이템] 블레싱 스크롤    (4:00)"}));
        QVERIFY(
            search_for(d, "ㅂㄹ", {"[스킬] 블레싱    (4:00)", "[아이템] 블레싱 스크롤    (4:00)"}));
        // The English name stays out of the row handed back.
        QVERIFY(search_for(d, "increase agi", {"[스킬] 속도 증가    (4:00)"}));
        QTest::keyClick(parts_of(d).search, Qt::Key_Return);
        QCOMPARE(d.selected_entry()->keys(),
                 QStringList({"duration_raw", "duration_sec", "icon_path", "kind", "name"}));
    }

    void a_burst_of_input_reloads_once() {
        QVERIFY(make_ro_db(tmp_->paths().DATA_DIR + "/ro_data.db",
                           {{"skill", "Blessing", NUL, 240, NUL}}));
        RoDbSearchDialog d;
        Parts p = parts_of(d);
        int reloads = 0;
        QObject::connect(p.list->model(), &QAbstractItemModel::modelReset, [&] { ++reloads; });
        QTest::keyClicks(p.search, QStringLiteral("bless"));
        QTRY_COMPARE(p.list->count(), 1);
        QTest::qWait(100);
        QCOMPARE(reloads, 1);
    }

    void accept_paths() {
        QVERIFY(make_ro_db(tmp_->paths().DATA_DIR + "/ro_data.db",
                           {{"skill", "블레싱", "icons/skill/bless.png", 240, "10레벨"},
                            {"skill", "블레이드", NUL, NUL, "raw"}}));
        const QStringList both = {"[스킬] 블레싱    (4:00)", "[스킬] 블레이드    (-)"};
        {  // Enter in the search field takes the current row.
            RoDbSearchDialog d;
            QVERIFY(search_for(d, "블레", both));
            QTest::keyClick(parts_of(d).search, Qt::Key_Return);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QVERIFY(d.selected_entry().has_value());
            const QVariantMap e = *d.selected_entry();
            QCOMPARE(e.keys(),
                     QStringList({"duration_raw", "duration_sec", "icon_path", "kind", "name"}));
            QCOMPARE(e["name"].toString(), QStringLiteral("블레싱"));
            QCOMPARE(e["duration_sec"].toInt(), 240);
            QCOMPARE(e["icon_path"].toString(), QStringLiteral("icons/skill/bless.png"));
        }
        {  // A double click takes the clicked row; its NULL duration stays NULL.
            RoDbSearchDialog d;
            QVERIFY(search_for(d, "블레", both));
            QListWidget* list = parts_of(d).list;
            list->setCurrentRow(1);
            emit list->itemDoubleClicked(list->item(1));
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE((*d.selected_entry())["name"].toString(), QStringLiteral("블레이드"));
            QVERIFY((*d.selected_entry())["duration_sec"].isNull());
        }
        {  // "추가" with nothing listed accepts with no row; "취소" rejects.
            RoDbSearchDialog d;
            parts_of(d).add->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QVERIFY(!d.selected_entry().has_value());
            RoDbSearchDialog c;
            QVERIFY(search_for(c, "블레", both));
            for (QPushButton* b : c.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("취소")) b->click();
            QCOMPARE(c.result(), int(QDialog::Rejected));
            QVERIFY(!c.selected_entry().has_value());
        }
    }

    void reads_the_file_again_when_it_changes() {
        const QString db = tmp_->paths().DATA_DIR + "/ro_data.db";
        QVERIFY(make_ro_db(db, {{"skill", "블레싱", NUL, 240, NUL}}));
        RoDbSearchDialog d;
        QVERIFY(search_for(d, "블레", {"[스킬] 블레싱    (4:00)"}));
        QVERIFY(run_sql(db, {"INSERT INTO entries (kind, name, duration_sec) VALUES ('item', "
                             "'블레싱 스크롤', 240)"}));
        QVERIFY(search_for(d, "블레싱",
                           {"[스킬] 블레싱    (4:00)", "[아이템] 블레싱 스크롤    (4:00)"}));
    }

    // Enter or "추가" pressed before the 20 ms debounce (or before the field
    // reported the keystroke) takes the row of what is typed, not the
    // previous keyword's row, nor no row at all.
    void accepting_runs_the_pending_search_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("first");  // typed and listed first; "" for none
        QTest::newRow("Enter") << "enter" << "블레";
        QTest::newRow("추가") << "add" << "블레";
        QTest::newRow("Enter on a fresh dialog") << "enter" << "";
        QTest::newRow("추가 on a fresh dialog") << "add" << "";
    }
    void accepting_runs_the_pending_search() {
        QFETCH(QString, how);
        QFETCH(QString, first);
        QVERIFY(make_ro_db(tmp_->paths().DATA_DIR + "/ro_data.db",
                           {{"skill", "블레싱", NUL, 240, NUL}, {"skill", "블레이드", NUL, 30, NUL}}));
        RoDbSearchDialog d;
        Parts p = parts_of(d);
        if (!first.isEmpty())
            QVERIFY(search_for(d, first, {"[스킬] 블레싱    (4:00)", "[스킬] 블레이드    (0:30)"}));
        p.search->setFocus();
        p.search->setText(QString());
        // Typed key by key with no event loop turn in between (QTest::keyClicks
        // takes Latin-1 only).
        for (QChar ch : QStringLiteral("블레이")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(p.search, &press);
        }
        QCOMPARE(p.search->text(), QStringLiteral("블레이"));
        if (how == "enter")
            QTest::keyClick(p.search, Qt::Key_Return);
        else
            p.add->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.selected_entry().has_value());
        QCOMPARE((*d.selected_entry())["name"].toString(), QStringLiteral("블레이드"));
        QCOMPARE((*d.selected_entry())["duration_sec"].toInt(), 30);
    }

    // A locked or half-copied file that reads badly once must not leave the
    // search empty for the rest of the run.
    void a_failed_read_is_not_kept() {
        const QString db = tmp_->paths().DATA_DIR + "/ro_data.db";
        const QString good = tmp_->root() + "/good.db";
        QVERIFY(make_ro_db(good, {{"skill", "블레싱", NUL, 240, NUL}}));
        const QByteArray good_bytes = tmp_->read_file(good);
        // Same size and time as the good file: nothing but a new read tells them apart.
        const QDateTime stamp = QDateTime::currentDateTime().addSecs(-60);
        auto write_db = [&](const QByteArray& bytes) {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        };
        write_db(QByteArray(good_bytes.size(), 'x'));
        {
            RoDbSearchDialog d;
            parts_of(d).search->setText(QStringLiteral("블레"));
            d.reload();
            QCOMPARE(parts_of(d).list->count(), 0);
        }
        write_db(good_bytes);
        RoDbSearchDialog d;
        parts_of(d).search->setText(QStringLiteral("블레"));
        d.reload();
        QCOMPARE(texts(parts_of(d).list), QStringList({"[스킬] 블레싱    (4:00)"}));
    }

    // An icon the list refuses never reaches the timer made from the row.
    void a_row_icon_follows_one_rule_in_the_list_and_the_timer_data() {
        QTest::addColumn<QString>("icon_path");
        QTest::addColumn<bool>("listed_icon");
        QTest::addColumn<QString>("timer_icon");
        QTest::newRow("game icon set") << "icons/skill/bless.png" << true << "icons/skill/bless.png";
        QTest::newRow("backslashes") << " icons\\skill\\bless.png " << true << "icons/skill/bless.png";
        QTest::newRow("climbs out") << "icons/skill/../../../../outside.png" << false << "";
        QTest::newRow("absolute outside") << "OUTSIDE" << false << "";
        QTest::newRow("link leading outside") << "icons/skill/link.png" << false << "";
        QTest::newRow("inside, not yet there") << "icons/skill/none.png" << false << "icons/skill/none.png";
        QTest::newRow("none") << "" << false << "";
    }
    void a_row_icon_follows_one_rule_in_the_list_and_the_timer() {
        QFETCH(QString, icon_path);
        QFETCH(bool, listed_icon);
        QFETCH(QString, timer_icon);
        const QString outside = tmp_->root() + "/outside.png";
        QVERIFY(write_png(outside, Qt::red));
        QVERIFY(QFile::link(outside, tmp_->paths().RES_BASE + "/icons/skill/link.png"));
        if (icon_path == "OUTSIDE") icon_path = outside;
        QVERIFY(make_ro_db(tmp_->paths().DATA_DIR + "/ro_data.db",
                           {{"skill", "블레싱", icon_path, 240, NUL}}));
        RoDbSearchDialog d;
        QVERIFY(search_for(d, "블레", {"[스킬] 블레싱    (4:00)"}));
        QCOMPARE(!parts_of(d).list->item(0)->icon().isNull(), listed_icon);
        QTest::keyClick(parts_of(d).search, Qt::Key_Return);
        QCOMPARE((*d.selected_entry())["icon_path"].toString(), timer_icon);
        QCOMPARE(ro_db_icon_value(icon_path), timer_icon);
    }

    // Outside input must never crash the dialog or be written to.
    void bad_inputs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("icons");  // rows that show an icon
        QTest::newRow("missing database") << "missing"
                                          << "블" << QStringList() << 0;
        QTest::newRow("not sqlite") << "text"
                                    << "블" << QStringList() << 0;
        QTest::newRow("empty file") << "empty"
                                    << "블" << QStringList() << 0;
        QTest::newRow("no entries table") << "no_table"
                                          << "블" << QStringList() << 0;
        QTest::newRow("missing columns") << "no_columns"
                                         << "블" << QStringList() << 0;
        QTest::newRow("null and empty names")
            << "names"
            << "ㅂ" << QStringList({"[스킬] 블레싱    (4:00)"}) << 0;
        QTest::newRow("odd durations")
            << "durations"
            << "블"
            << QStringList({"[스킬] 블가    (-)", "[스킬] 블나    (10레벨)", "[스킬] 블다    (-)"})
            << 0;
        QTest::newRow("huge name")
            << "huge"
            << "ㅂㄹ" << QStringList({"[스킬] 블레" + QString(5000, u'가') + "    (1:00)"}) << 0;
        QTest::newRow("icon paths")
            << "icons"
            << "아이콘"
            << QStringList({"[스킬] 아이콘1    (0:01)", "[스킬] 아이콘2    (0:02)",
                            "[스킬] 아이콘3    (0:03)", "[스킬] 아이콘4    (0:04)",
                            "[스킬] 아이콘5    (0:05)"})
            << 1;
    }
    void bad_inputs() {
        QFETCH(QString, kind);
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        QFETCH(int, icons);
        const QString db = tmp_->paths().DATA_DIR + "/ro_data.db";
        const QString res = tmp_->paths().RES_BASE;
        const QString outside = tmp_->root() + "/outside.png";
        QVERIFY(write_png(outside, Qt::red));
        tmp_->write_file("base/resources/icons/skill/text.png", "not an image");

        if (kind == "text") tmp_->write_file("base/data/ro_data.db", "hello, this is not SQLite\n");
        if (kind == "empty") tmp_->write_file("base/data/ro_data.db", "");
        if (kind == "no_table") QVERIFY(run_sql(db, {"CREATE TABLE other (name TEXT)"}));
        if (kind == "no_columns")
            QVERIFY(run_sql(db, {"CREATE TABLE entries (kind TEXT, name TEXT)",
                                 "INSERT INTO entries VALUES ('skill', '블레싱')"}));
        if (kind == "names")
            QVERIFY(make_ro_db(db, {{"skill", NUL, NUL, 10, NUL},
                                    {"skill", "", NUL, 10, NUL},
                                    {"skill", "   ", NUL, 10, NUL},
                                    {"skill", "블레싱", NUL, 240, NUL}}));
        if (kind == "durations")
            QVERIFY(
                run_sql(db, {"CREATE TABLE entries (kind TEXT, name TEXT, icon_path TEXT, "
                             "duration_sec, duration_raw TEXT)",
                             "INSERT INTO entries VALUES ('skill', '블가', NULL, 'abc', NULL)",
                             "INSERT INTO entries VALUES ('skill', '블나', NULL, 'x1', '10레벨')",
                             "INSERT INTO entries VALUES ('skill', '블다', NULL, -30, '')"}));
        if (kind == "huge")
            QVERIFY(make_ro_db(db, {{"skill", "블레" + QString(5000, u'가'), NUL, 60, NUL}}));
        if (kind == "icons")
            QVERIFY(
                make_ro_db(db, {{"skill", "아이콘1", "icons/skill/../../../../outside.png", 1, NUL},
                                {"skill", "아이콘2", outside, 2, NUL},
                                {"skill", "아이콘3", "icons/skill/text.png", 3, NUL},
                                {"skill", "아이콘4", "icons\\skill\\bless.png", 4, NUL},
                                {"skill", "아이콘5", "icons/skill/none.png", 5, NUL}}));
        const QFileInfo before(db);
        const QByteArray bytes = tmp_->read_file(db);

        RoDbSearchDialog d;
        Parts p = parts_of(d);
        if (kind == "missing") {
            QCOMPARE(p.info->text(),
                     QStringLiteral("ro_data.db를 찾지 못했습니다. data 폴더 또는 exe 옆에 둬."));
            QVERIFY(!p.add->isEnabled());
            QTest::keyClick(p.search, Qt::Key_Return);  // still accepts, with nothing chosen
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QVERIFY(!d.selected_entry().has_value());
            QVERIFY(!QFileInfo::exists(db));
            return;
        }
        QCOMPARE(p.info->text(), "DB: " + db);
        p.search->setText(keyword);
        d.reload();  // what the debounce runs
        QCOMPARE(texts(p.list), expected);
        int with_icon = 0;
        for (int i = 0; i < p.list->count(); ++i)
            with_icon += p.list->item(i)->icon().isNull() ? 0 : 1;
        QCOMPARE(with_icon, icons);
        if (kind == "icons") QVERIFY(!p.list->item(3)->icon().isNull());
        // Never written: same bytes, same time.
        QCOMPARE(tmp_->read_file(db), bytes);
        QCOMPARE(QFileInfo(db).lastModified(), before.lastModified());
        QVERIFY(!QFileInfo::exists(db + "-journal"));
    }

  private:
    std::unique_ptr<TempDataDir> tmp_;
};

QTEST_MAIN(TestRoDbSearchDialog)
#include "test_ro_db_search_dialog.moc"
