// The arrow bitmap against its row rules, the tinted arrow's pixels and the
// ring's painting.
#include "cursor_overlay/cursor_painter.h"
#include "cursor_overlay/cursor_pixel_map.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstring>

using namespace velmora;

namespace {

// The rules, written independently of the table.
char expected_cell(int x, int y) {
    if (x == 0) return '#';
    if (y == 0 || y == 34) return '.';
    if (y <= 23) return x == y ? '#' : (x <= y - 1 ? 'f' : '.');
    if (y == 24) return x <= 9 ? 'f' : '#';
    return x == 34 - y ? '#' : (x <= 33 - y ? 'f' : '.');
}

QRgb px(const QImage& image, int x, int y) { return image.pixel(x, y); }

}  // namespace

class CursorImageTest : public QObject {
    Q_OBJECT
private slots:
    void pixel_map_follows_the_row_rules() {
        for (int y = 0; y < 35; ++y) {
            QCOMPARE(int(std::strlen(CURSOR_PIXEL_MAP[size_t(y)])), 25);
            for (int x = 0; x < 25; ++x)
                QVERIFY2(CURSOR_PIXEL_MAP[size_t(y)][x] == expected_cell(x, y),
                         qPrintable(QStringLiteral("cell %1,%2").arg(x).arg(y)));
        }
        QCOMPARE(QString(CURSOR_PIXEL_MAP[1]), QString("##") + QString(23, '.'));
        QCOMPARE(QString(CURSOR_PIXEL_MAP[24]), QStringLiteral("#fffffffff###############"));
        for (int y = 25; y <= 34; ++y)
            QCOMPARE(QString(CURSOR_PIXEL_MAP[size_t(y)]), QString(CURSOR_PIXEL_MAP[size_t(34 - y)]));
    }

    void tinted_pixels() {
        // Alpha 100 on the colour: the arrow's body ignores it.
        const QImage image = make_tinted_cursor_image(QColor(120, 255, 80, 100));
        QCOMPARE(image.size(), QSize(25, 35));
        // Outline and its one-pixel halo are opaque black; far cells stay clear.
        QCOMPARE(px(image, 0, 0), qRgba(0, 0, 0, 255));
        QCOMPARE(px(image, 10, 24), qRgba(0, 0, 0, 255));
        QCOMPARE(px(image, 2, 1), qRgba(0, 0, 0, 255));    // halo right of row 1
        QCOMPARE(px(image, 12, 25), qRgba(0, 0, 0, 255));  // halo under row 24's outline
        QCOMPARE(px(image, 24, 23), qRgba(0, 0, 0, 255));  // halo at the image's edge
        QCOMPARE(qAlpha(px(image, 20, 5)), 0);
        QCOMPARE(qAlpha(px(image, 24, 34)), 0);
        // The near-white stripe along the inner left edge.
        QCOMPARE(px(image, 1, 5), qRgba(245, 255, 245, 255));
        // Body: b = 1.22 - 0.42 * (5 + 10) / 58 = 1.11138 -> (133, 255, 88).
        QCOMPARE(px(image, 5, 10), qRgba(133, 255, 88, 255));
        // Left band x <= 2: + 0.16 -> b = 1.29310 -> (155, 255, 103).
        QCOMPARE(px(image, 2, 10), qRgba(155, 255, 103, 255));
        // Far side (x >= 15): - 0.08 -> b = 0.87931 -> (105, 224, 70).
        QCOMPARE(px(image, 16, 20), qRgba(105, 224, 70, 255));
        QVERIFY(qAbs(cursor_body_brightness(16, 20) - 0.879310) < 1e-5);
        // A dark colour is lifted by the stripe only.
        const QImage dark = make_tinted_cursor_image(QColor(10, 20, 30));
        QCOMPARE(px(dark, 1, 20), qRgba(245, 245, 245, 255));
        QCOMPARE(px(dark, 5, 10), qRgba(11, 22, 33, 255));
    }

    void brightness_is_clamped() {
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 25; ++x) {
                const double b = cursor_body_brightness(x, y);
                QVERIFY(b >= 0.58 && b <= 1.38);
            }
        QCOMPARE(cursor_body_brightness(1, 2), 1.38);  // 1.22 - 0.02 + 0.26 clamps
    }

    void ring_strokes_with_the_colour_alpha_and_fills_with_fill_alpha() {
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        CursorStyle style;
        style.ring_size = 56;
        style.pen_width = 4;
        style.color = QColor(255, 0, 0, 255);
        style.fill_alpha = 90;
        {
            QPainter p(&image);
            paint_cursor_ring(p, QRect(2, 2, 56, 56), style);
        }
        // Centre: the fill in the colour at alpha 90.
        const QColor centre = image.pixelColor(30, 30);
        QCOMPARE(centre.alpha(), 90);
        QCOMPARE(centre.red(), 255);
        QCOMPARE(centre.green(), 0);
        // Ring box (2..58) shrunk by 4: the stroke is centred at x = 6 on the middle row.
        const QColor stroke = image.pixelColor(6, 30);
        QCOMPARE(stroke.alpha(), 255);
        QVERIFY(stroke.red() > 200 && stroke.green() < 60);
        // The white under-stroke shows just outside the coloured one.
        const QColor edge = image.pixelColor(3, 30);
        QVERIFY(edge.alpha() > 0 && edge.green() > 100);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }
};

QTEST_MAIN(CursorImageTest)
#include "cursor_image_test.moc"
