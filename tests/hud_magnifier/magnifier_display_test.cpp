// The magnifier's display on its own: the nearest-pixel enlargement, the
// picture it shows, and the Alt/Ctrl drags that move and resize it.
#include "magnifier_display.h"
#include "magnifier_settings.h"
#include "nearest_scaler.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmora::magnifier;

namespace {
// A small source whose every pixel differs: red by column, green by row.
QImage numbered(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    // The new image starts with undefined pixels, so the loops write all of them. qRgb keeps the
    // low eight bits of each channel, so red wraps: column 13 gives 270, stored as 14. Steps of 20
    // repeat only after 64 columns, which keeps the columns of the 30 pixel wide frame below
    // distinct. Blue stays at 0x40, and the edge test relies on that.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(10 + x * 20, 10 + y * 20, 0x40));
    return image;
}
}  // namespace

class MagnifierDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot first and then the test of the same name once per row. Expected
    // indexes come from the target pixel's centre: source = floor((x + 0.5) * source width /
    // target width), and the same for rows.
    void enlargement_takes_the_pixel_under_each_centre_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QList<int>>("columns");  // source column of each target column
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("same size") << QSize(3, 2) << QSize(3, 2) << QList<int>{0, 1, 2} << QList<int>{0, 1};
        QTest::newRow("2x") << QSize(3, 2) << QSize(6, 4) << QList<int>{0, 0, 1, 1, 2, 2} << QList<int>{0, 0, 1, 1};
        QTest::newRow("3x") << QSize(2, 1) << QSize(6, 3) << QList<int>{0, 0, 0, 1, 1, 1} << QList<int>{0, 0, 0};
        QTest::newRow("4x") << QSize(2, 1) << QSize(8, 2) << QList<int>{0, 0, 0, 0, 1, 1, 1, 1} << QList<int>{0, 0};
        QTest::newRow("5x wide, 2x high") << QSize(1, 2) << QSize(5, 4) << QList<int>{0, 0, 0, 0, 0}
                                          << QList<int>{0, 0, 1, 1};
        // At 5/3 the centres fall on 0.3, 0.9, 1.5, 2.1 and 2.7, so the middle source pixel is
        // shown once and its neighbours twice.
        QTest::newRow("5/3") << QSize(3, 3) << QSize(5, 5) << QList<int>{0, 0, 1, 2, 2} << QList<int>{0, 0, 1, 2, 2};
        // Shrinking 4 to 2 puts the centres on 1.0 and 3.0, so columns 1 and 3 are taken. Sampling
        // by the left edge would give 0 and 2 instead.
        QTest::newRow("smaller") << QSize(4, 4) << QSize(2, 2) << QList<int>{1, 3} << QList<int>{1, 3};
    }

    void enlargement_takes_the_pixel_under_each_centre() {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, rows);
        const QImage src = numbered(source.width(), source.height());
        NearestScaler scaler;
        // Twice: the second run reuses the image and the column table.
        for (int run = 0; run < 2; ++run) {
            const QImage& out = scaler.scale(src, target);
            QCOMPARE(out.size(), target);
            QCOMPARE(out.format(), QImage::Format_RGB32);
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x)
                    QCOMPARE(out.pixel(x, y), src.pixel(columns[x], rows[y]));
        }
    }

    void enlargement_edge_cases() {
        NearestScaler scaler;
        // A source with alpha comes out opaque.
        QImage translucent = numbered(2, 2, QImage::Format_ARGB32);
        translucent.setPixel(1, 1, qRgba(200, 100, 50, 255));
        // Target (3,3) has its centre at 1.75 in the source, so it reads source pixel (1,1), the
        // one set above.
        const QImage& out = scaler.scale(translucent, QSize(4, 4));
        QCOMPARE(qAlpha(out.pixel(3, 3)), 255);
        QCOMPARE(out.pixel(3, 3), qRgb(200, 100, 50));
        // Nothing to scale, or nowhere to: a null image, no crash.
        QVERIFY(scaler.scale(QImage(), QSize(4, 4)).isNull());
        QVERIFY(scaler.scale(numbered(2, 2), QSize(0, 4)).isNull());

        // In place: only an unshared 32-bit target is written.
        QImage target(4, 2, QImage::Format_RGB32);
        target.fill(Qt::black);
        QVERIFY(scaler.scale_into(numbered(2, 1), target));
        // Column 3 of 4 maps to source column 1, and both target rows map to the single source
        // row.
        QCOMPARE(target.pixel(3, 1), numbered(2, 1).pixel(1, 0));
        QImage shared(4, 2, QImage::Format_RGB32);
        shared.fill(Qt::black);
        // The copy shares its pixels with the first image until one of them is written. scale_into
        // must refuse such a target, and the holder staying black shows that nothing was written
        // through the shared buffer.
        const QImage holder = shared;
        QVERIFY(!scaler.scale_into(numbered(2, 1), shared));
        QCOMPARE(holder.pixel(3, 1), qRgb(0, 0, 0));
        QImage narrow(4, 2, QImage::Format_RGB16);
        QVERIFY(!scaler.scale_into(numbered(2, 1), narrow));
    }

    void display_shows_the_frame_enlarged_with_a_thin_edge() {
        MagnifierDisplay display;
        display.set_area_size(QSize(30, 10));
        display.resize(display.size_for_zoom(2.0, 1.0));
        QCOMPARE(display.size(), QSize(60, 20));
        const QImage frame = numbered(30, 10);
        display.set_frame(frame);
        // The conversion gives the grabbed picture the same opaque 32-bit format as the frame, so
        // pixels compare directly. The size check below holds at a device pixel ratio of 1.
        const QImage shown = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(60, 20));
        // These points stay inside the one pixel edge. At 2x, (58,18) is the last inner pixel and
        // shows frame pixel (29,9).
        for (const QPoint inner : {QPoint(1, 1), QPoint(2, 3), QPoint(58, 18), QPoint(31, 9)})
            QCOMPARE(shown.pixel(inner), frame.pixel(inner.x() / 2, inner.y() / 2));
        // The edge is the frame's pixel tinted towards the accent colour.
        for (const QPoint edge : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 19), QPoint(59, 19), QPoint(30, 0)}) {
            // The frame's blue is 0x40 everywhere, so a higher blue at the edge can only come from
            // the tint.
            const QRgb under = frame.pixel(edge.x() / 2, edge.y() / 2);
            QVERIFY(shown.pixel(edge) != under);
            QVERIFY(qBlue(shown.pixel(edge)) > qBlue(under));
        }
    }

    void alt_or_ctrl_drags_move_or_resize_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::addColumn<bool>("at_corner");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QRect>("geometry");  // afterwards, from 100,100 240x80 at 2x of 120x40
        QTest::addColumn<double>("zoom");     // reported when the drag ends; 0: none reported
        QTest::newRow("alt moves") << Qt::KeyboardModifiers(Qt::AltModifier) << false << QPoint(30, -20)
                                   << QRect(130, 80, 240, 80) << 2.0;
        QTest::newRow("ctrl moves") << Qt::KeyboardModifiers(Qt::ControlModifier) << false << QPoint(-50, 40)
                                    << QRect(50, 140, 240, 80) << 2.0;
        // At the corner the width sets the zoom: 240 + 120 = 360, and 360 / 120 = 3. The height
        // follows as 40 * 3 = 120, although the drag has no vertical part.
        QTest::newRow("alt corner grows") << Qt::KeyboardModifiers(Qt::AltModifier) << true << QPoint(120, 0)
                                          << QRect(100, 100, 360, 120) << 3.0;
        QTest::newRow("ctrl corner shrinks") << Qt::KeyboardModifiers(Qt::ControlModifier) << true
                                             << QPoint(-60, 30) << QRect(100, 100, 180, 60) << 1.5;
        // 240 - 500 is negative, so the zoom stops at 1 and the display keeps the area's own size,
        // 120x40.
        QTest::newRow("not below 1x") << Qt::KeyboardModifiers(Qt::AltModifier) << true << QPoint(-500, 0)
                                      << QRect(100, 100, 120, 40) << 1.0;
        // 5240 / 120 would be about 43.7. The zoom stops at 8, which gives 960x320.
        QTest::newRow("not above 8x") << Qt::KeyboardModifiers(Qt::ControlModifier) << true << QPoint(5000, 0)
                                      << QRect(100, 100, 960, 320) << 8.0;
        QTest::newRow("no key: stays") << Qt::KeyboardModifiers() << false << QPoint(30, 30)
                                       << QRect(100, 100, 240, 80) << 0.0;
        QTest::newRow("shift: stays") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << QPoint(100, 0)
                                      << QRect(100, 100, 240, 80) << 0.0;
    }

    void alt_or_ctrl_drags_move_or_resize() {
        QFETCH(Qt::KeyboardModifiers, keys);
        QFETCH(bool, at_corner);
        QFETCH(QPoint, by);
        QFETCH(QRect, geometry);
        QFETCH(double, zoom);
        MagnifierDisplay display;
        display.set_area_size(QSize(120, 40));
        display.setGeometry(QRect(QPoint(100, 100), display.size_for_zoom(2.0, 1.0)));
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QSignalSpy placed(&display, &MagnifierDisplay::placed_by_user);
        // The corner grip is hit 4 pixels in from the bottom right of the 240x80 display. The
        // other start point is its centre, well away from any corner.
        const QPoint from = at_corner ? QPoint(236, 76) : QPoint(120, 40);
        QTest::mousePress(&display, Qt::LeftButton, keys, from);
        // mouseMove takes no modifier argument, so the display has to carry on with the mode it
        // chose at the press.
        QTest::mouseMove(&display, from + by);
        QTest::mouseRelease(&display, Qt::LeftButton, keys, from + by);
        QCOMPARE(display.geometry(), geometry);
        QVERIFY(!display.dragging());
        // Zero marks the rows without a drag. The return also keeps the checks below from reading
        // a first signal that was never sent.
        if (zoom == 0.0) {
            QCOMPARE(placed.count(), 0);
            return;
        }
        // One whole drag gives one signal, carrying the final top left corner and zoom. A move
        // reports the unchanged zoom of 2, and a resize reports the unchanged corner 100,100.
        QCOMPARE(placed.count(), 1);
        QCOMPARE(placed.at(0).at(0).toPoint(), geometry.topLeft());
        QCOMPARE(placed.at(0).at(1).toDouble(), zoom);
    }
};

QTEST_MAIN(MagnifierDisplayTest)
#include "magnifier_display_test.moc"
