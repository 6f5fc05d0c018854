/*
 * Builds the one table of cases that both the drawing tool and the tests use, so expected values
 * come from the content that was drawn. Tests look a case up by file name, so a changed case needs
 * its PNG redrawn.
 */
#pragma once

// The fixed images the reader is tested on: what each shows and where. The
// tool make_status_fixtures draws them; the committed PNGs are its output.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include "support/status_window_painter.h"

namespace velmora::testing {

struct StatusFixture {
    QString file;
    QSize canvas;
    int scale = 1;       // 0: no status window on screen
    // Top left of the window in canvas pixels, not multiplied by the scale.
    QPoint origin;
    StatusWindowContent content;
};

inline StatusWindowContent fixture_with_ap() {
    StatusWindowContent c;
    c.ap_cur = QStringLiteral("45");
    c.ap_max = QStringLiteral("80");
    return c;
}

inline StatusWindowContent fixture_4k() {
    StatusWindowContent c;
    c.name = QStringLiteral("카엘");
    c.job = QStringLiteral("나이트");
    c.hp_cur = QStringLiteral("25310");
    c.hp_max = QStringLiteral("25310");
    c.sp_cur = QStringLiteral("88");
    c.sp_max = QStringLiteral("1500");
    c.base_lv = QStringLiteral("175");
    c.job_lv = QStringLiteral("60");
    c.wt = QStringLiteral("7012/9800");
    c.zeny = QStringLiteral("98765");
    return c;
}

inline QList<StatusFixture> status_fixtures() {
    StatusWindowContent garbage = fixture_with_ap();
    garbage.garbage = true;
    StatusWindowContent other = fixture_with_ap();
    // Only the name differs, so the job signature must still match.
    other.name = QStringLiteral("세린");
    // A window covers 200x112 pixels times its scale: 4k_shifted ends at 67+400=467 and
    // 49+224=273, inside 480x290, while 2k_cut_off would reach 390 and 232, beyond 320x200.
    return {
        {"2k_window.png", {320, 200}, 1, {24, 40}, fixture_with_ap()},
        {"2k_shifted.png", {320, 200}, 1, {101, 77}, fixture_with_ap()},
        {"2k_other_name.png", {320, 200}, 1, {24, 40}, other},
        {"2k_garbage.png", {320, 200}, 1, {24, 40}, garbage},
        {"2k_cut_off.png", {320, 200}, 1, {190, 120}, fixture_with_ap()},
        {"2k_closed.png", {320, 200}, 0, {}, {}},
        {"4k_window.png", {480, 290}, 2, {10, 12}, fixture_4k()},
        {"4k_shifted.png", {480, 290}, 2, {67, 49}, fixture_4k()},
    };
}

}  // namespace velmora::testing
