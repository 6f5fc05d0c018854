// The magnifier program's parts that take outside input: its settings file,
// the selection command file and the dragged rectangle.
#include "magnifier_settings.h"
#include "select_command_watch.h"
#include "selection_layer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora::magnifier;

namespace {
void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class HudMagnifierPartsTest : public QObject {
    Q_OBJECT
private slots:
    void settings_round_trip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("hud_magnifier.json");
        MagnifierSettings s;
        s.area = QRect(10, 20, 300, 80);
        s.display_offset = QPoint(-40, 120);
        s.zoom = 2.5;
        QVERIFY(save_magnifier_settings(path, s));
        const MagnifierSettings back = load_magnifier_settings(path);
        QCOMPARE(back.area, s.area);
        QCOMPARE(back.display_offset, s.display_offset);
        QCOMPARE(back.zoom, 2.5);
    }

    void broken_settings_fall_back_to_defaults_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("area_kept");
        QTest::newRow("garbage") << QByteArray("\x01\xff{{{") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("array") << QByteArray("[1,2,3]") << false;
        QTest::newRow("wrong types") << QByteArray(R"({"area":"x","display":[1],"zoom":"big"})") << false;
        QTest::newRow("zero area") << QByteArray(R"({"area":{"x":1,"y":1,"w":0,"h":5},"zoom":0})") << false;
        QTest::newRow("huge zoom") << QByteArray(R"({"area":{"x":1,"y":1,"w":9,"h":5},"zoom":1e308})") << true;
        QTest::newRow("negative area") << QByteArray(R"({"area":{"x":-5,"y":1,"w":9,"h":5}})") << false;
    }

    void broken_settings_fall_back_to_defaults() {
        QFETCH(QByteArray, content);
        QFETCH(bool, area_kept);
        QTemporaryDir dir;
        const QString path = dir.filePath("hud_magnifier.json");
        write(path, content);
        const MagnifierSettings s = load_magnifier_settings(path);
        QCOMPARE(s.area.has_value(), area_kept);
        QVERIFY(!s.display_offset);
        QCOMPARE(s.zoom, 2.0);
    }

    void each_new_stamp_is_one_request() {
        QTemporaryDir dir;
        const QString path = dir.filePath("hud_magnifier.select");
        SelectCommandWatch watch(path);
        QSignalSpy requested(&watch, &SelectCommandWatch::requested);
        watch.poll();  // no file yet
        QCOMPARE(requested.count(), 0);
        write(path, "1767225600123");
        watch.poll();
        QCOMPARE(requested.count(), 1);
        watch.poll();
        QCOMPARE(requested.count(), 1);  // nothing new
        write(path, "1767225600123");  // the same stamp again
        watch.poll();
        QCOMPARE(requested.count(), 1);
        write(path, "");  // empty: nothing
        watch.poll();
        QCOMPARE(requested.count(), 1);
        write(path, "1");  // in the past
        watch.poll();
        QCOMPARE(requested.count(), 2);
        write(path, "99999999999999999999999");  // far future, beyond any number type
        watch.poll();
        QCOMPARE(requested.count(), 3);
        write(path, QByteArray(100000, '\xfe'));  // garbage, large
        watch.poll();
        QCOMPARE(requested.count(), 4);
        QFile::remove(path);
        watch.poll();
        QCOMPARE(requested.count(), 4);
    }

    // A request is consumed once, by its content, across restarts of the
    // magnifier and whatever the file's age: a cancelled selection is never
    // replayed, a request not yet seen is taken at the start.
    void a_request_is_consumed_once_across_restarts() {
        QTemporaryDir dir;
        const QString path = dir.filePath("hud_magnifier.select");
        write(path, "1000");
        {
            SelectCommandWatch first(path);
            QSignalSpy requested(&first, &SelectCommandWatch::requested);
            first.poll();
            QCOMPARE(requested.count(), 1);  // not seen before: taken, however old
        }
        // Switched off and on again at once: the same request is not taken again.
        SelectCommandWatch second(path);
        QSignalSpy again(&second, &SelectCommandWatch::requested);
        second.poll();
        QCOMPARE(again.count(), 0);
        write(path, "2000");  // written just after the start, before the first look
        SelectCommandWatch third(path);
        QSignalSpy fresh(&third, &SelectCommandWatch::requested);
        third.poll();
        third.poll();
        QCOMPARE(fresh.count(), 1);
        QCOMPARE(read(third.consumed_path()), QByteArray("2000"));
    }

    void dragged_rectangles_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("area");
        QTest::newRow("plain") << QPoint(10, 20) << QPoint(110, 60) << QRect(20, 40, 200, 80);
        QTest::newRow("backwards") << QPoint(110, 60) << QPoint(10, 20) << QRect(20, 40, 200, 80);
        QTest::newRow("click") << QPoint(50, 50) << QPoint(50, 50) << QRect();
        QTest::newRow("line") << QPoint(10, 50) << QPoint(200, 50) << QRect();
        QTest::newRow("past the edge") << QPoint(350, 200) << QPoint(500, 400) << QRect(700, 400, 100, 200);
        QTest::newRow("outside") << QPoint(-50, -50) << QPoint(-10, -10) << QRect();
    }

    void dragged_rectangles() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRect, area);
        // A 400 x 300 client area at a pixel ratio of 2.
        SelectionLayer layer(QRect(100, 100, 400, 300), 2.0);
        QCOMPARE(layer.area_for_drag(from, to), area);
    }

    void escape_and_empty_drags_cancel_without_an_area() {
        auto* layer = new SelectionLayer(QRect(0, 0, 400, 300), 1.0);
        QSignalSpy selected(layer, &SelectionLayer::selected);
        QSignalSpy cancelled(layer, &SelectionLayer::cancelled);
        layer->show();
        QTest::keyClick(layer, Qt::Key_Escape);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(selected.count(), 0);

        auto* second = new SelectionLayer(QRect(0, 0, 400, 300), 1.0);
        QSignalSpy second_selected(second, &SelectionLayer::selected);
        QSignalSpy second_cancelled(second, &SelectionLayer::cancelled);
        second->show();
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(second_cancelled.count(), 1);
        QCOMPARE(second_selected.count(), 0);
    }
};

QTEST_MAIN(HudMagnifierPartsTest)
#include "hud_magnifier_parts_test.moc"
