#include "support/status_window_painter.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QRandomGenerator>

#include "status_embed/status_window_layout.h"

namespace velmora::testing {

namespace layout = velmora::status_embed::layout;

namespace {
QString glyph_name(QChar c) { return c == QLatin1Char('/') ? QStringLiteral("slash") : QString(c); }
}  // namespace

StatusWindowPainter::StatusWindowPainter(const QString& resources_dir) : resources_(resources_dir) {
    for (int scale : layout::SCALES)
        for (const QChar c : QStringLiteral("0123456789/")) {
            if (c != QLatin1Char('/') && glyph(glyph_name(c), scale, false).isNull()) ok_ = false;
            if (glyph(glyph_name(c), scale, true).isNull()) ok_ = false;
        }
}

QImage StatusWindowPainter::glyph(const QString& name, int scale, bool weight) const {
    const QString folder = weight ? QStringLiteral("templates_wt") : QStringLiteral("templates");
    const QString res = scale == 1 ? QStringLiteral("2k") : QStringLiteral("4k");
    return QImage(QDir(resources_).filePath(folder + "/" + res + "/" + name + ".png"))
        .convertToFormat(QImage::Format_RGB32);
}

void StatusWindowPainter::draw_digits(QImage& canvas, const QPoint& at, int scale,
                                      const QString& text, bool weight) const {
    int x = at.x();
    for (const QChar c : text) {
        const QImage g = glyph(glyph_name(c), scale, weight);
        if (g.isNull()) continue;
        for (int gy = 0; gy < g.height(); ++gy)
            for (int gx = 0; gx < g.width(); ++gx) {
                const QPoint p(x + gx, at.y() + gy);
                if (qGray(g.pixel(gx, gy)) >= 128 && canvas.rect().contains(p))
                    canvas.setPixel(p, layout::INK);
            }
        x += g.width() + scale;  // one unit between glyphs
    }
}

void StatusWindowPainter::draw(QImage& canvas, const QPoint& origin, int s,
                               const StatusWindowContent& c) const {
    const auto box = [&](const QRect& r) { return layout::scaled(r, s).translated(origin); };
    {
        QPainter p(&canvas);
        p.fillRect(box({0, 0, layout::WIDTH, layout::HEIGHT}), QColor::fromRgb(layout::FRAME));
        p.fillRect(box({1, 1, layout::WIDTH - 2, layout::HEIGHT - 2}), QColor::fromRgb(layout::BODY));
        p.fillRect(box({1, layout::TITLE_TOP, layout::WIDTH - 2, layout::TITLE_HEIGHT}),
                   QColor::fromRgb(layout::TITLE));
        const auto mark = [&](const QRect& r, QRgb colour) { p.fillRect(box(r), QColor::fromRgb(colour)); };
        mark(layout::row_mark(layout::ROW_HP), layout::MARK_HP);
        mark(layout::row_mark(layout::ROW_SP), layout::MARK_SP);
        if (!c.ap_cur.isEmpty()) mark(layout::row_mark(layout::ROW_AP), layout::MARK_AP);
        mark(layout::row_mark(layout::ROW_WT), layout::MARK_WT);
        mark(layout::row_mark(layout::ROW_ZENY), layout::MARK_ZENY);
        mark(layout::lv_mark(layout::BASE_LV_BOX), layout::MARK_LV);
        mark(layout::lv_mark(layout::JOB_LV_BOX), layout::MARK_LV);

        QFont font(QStringLiteral("NanumGothic"));
        font.setPixelSize(11 * s);
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(QColor::fromRgb(layout::INK));
        p.drawText(box(layout::NAME_BOX), Qt::AlignLeft | Qt::AlignVCenter, c.name);
        p.drawText(box(layout::JOB_BOX), Qt::AlignLeft | Qt::AlignVCenter, c.job);
    }
    const auto at = [&](int x, int y) { return origin + QPoint(x * s, y * s); };
    const auto pair = [&](int row, const QString& cur, const QString& max) {
        draw_digits(canvas, at(layout::CUR_X, row), s, cur, false);
        draw_digits(canvas, at(layout::SLASH_X, row), s, QStringLiteral("/"), true);
        draw_digits(canvas, at(layout::MAX_X, row), s, max, false);
    };
    pair(layout::ROW_HP, c.hp_cur, c.hp_max);
    pair(layout::ROW_SP, c.sp_cur, c.sp_max);
    if (!c.ap_cur.isEmpty()) pair(layout::ROW_AP, c.ap_cur, c.ap_max);
    draw_digits(canvas, at(layout::BASE_LV_BOX.x(), layout::BASE_LV_BOX.y()), s, c.base_lv, false);
    draw_digits(canvas, at(layout::JOB_LV_BOX.x(), layout::JOB_LV_BOX.y()), s, c.job_lv, false);
    draw_digits(canvas, at(layout::CUR_X, layout::ROW_WT), s, c.wt, true);
    draw_digits(canvas, at(layout::CUR_X, layout::ROW_ZENY), s, c.zeny, false);
    if (c.garbage) {
        QRandomGenerator noise(20);
        for (const QRect& r : {layout::cur_box(layout::ROW_HP), layout::wide_box(layout::ROW_ZENY)}) {
            const QRect b = box(r);
            for (int y = b.top(); y <= b.bottom(); ++y)
                for (int x = b.left(); x <= b.right(); ++x)
                    if (canvas.rect().contains(x, y) && noise.bounded(3) == 0)
                        canvas.setPixel(x, y, layout::INK);
        }
    }
}

void StatusWindowPainter::draw_scenery(QImage& canvas) {
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), QColor(52, 86, 48));
    p.fillRect(QRect(canvas.width() / 3, canvas.height() / 2, canvas.width() / 4, canvas.height() / 5),
               QColor(120, 96, 64));
    p.fillRect(QRect(canvas.width() / 2, 10, 40, 30), QColor(230, 230, 230));
}

}  // namespace velmora::testing
