#pragma once

// Where things sit in the game's basic status window, in interface units:
// one unit is one pixel on a 2k interface and two on a 4k one. The reader
// finds the window by its title bar and frame, then reads fixed boxes.

#include <QRect>
#include <QRgb>

namespace velmora::status_embed::layout {

constexpr int WIDTH = 200;
constexpr int HEIGHT = 112;
constexpr int TITLE_TOP = 1;     // inside the 1-unit frame
constexpr int TITLE_HEIGHT = 13;
constexpr int DIGIT_HEIGHT = 7;  // the shipped glyphs are 5x7 units

constexpr QRgb FRAME = 0xff8fa8d0;
constexpr QRgb TITLE = 0xff3a5ca0;
constexpr QRgb BODY = 0xff141a24;
constexpr QRgb INK = 0xffffffff;

// Coloured label marks in front of each row; the AP mark is missing on
// characters without AP.
constexpr QRgb MARK_HP = 0xffd04040;
constexpr QRgb MARK_SP = 0xff4060d0;
constexpr QRgb MARK_AP = 0xffd0b040;
constexpr QRgb MARK_WT = 0xff40a060;
constexpr QRgb MARK_ZENY = 0xffe07020;
constexpr QRgb MARK_LV = 0xffa0a0a0;
constexpr int MARK_SIZE = 6;

// Text boxes (name and job) and their marks.
constexpr QRect NAME_BOX{6, 17, 124, 13};
constexpr QRect JOB_BOX{6, 31, 124, 13};

// Digit boxes, each DIGIT_HEIGHT tall; marks sit MARK_GAP units left of the row.
constexpr QRect BASE_LV_BOX{142, 19, 52, DIGIT_HEIGHT};
constexpr QRect JOB_LV_BOX{142, 33, 52, DIGIT_HEIGHT};
constexpr int ROW_HP = 50;
constexpr int ROW_SP = 62;
constexpr int ROW_AP = 74;
constexpr int ROW_WT = 88;
constexpr int ROW_ZENY = 100;
constexpr int CUR_X = 16;    // current value box of HP/SP/AP
constexpr int MAX_X = 78;    // maximum value box, after a drawn slash
constexpr int SLASH_X = 71;  // the drawn slash between them (not read)
constexpr int PAIR_WIDTH = 54;
constexpr int WIDE_WIDTH = 116;  // weight and zeny

constexpr QRect cur_box(int row) { return {CUR_X, row, PAIR_WIDTH, DIGIT_HEIGHT}; }
constexpr QRect max_box(int row) { return {MAX_X, row, PAIR_WIDTH, DIGIT_HEIGHT}; }
constexpr QRect wide_box(int row) { return {CUR_X, row, WIDE_WIDTH, DIGIT_HEIGHT}; }
constexpr QRect row_mark(int row) { return {6, row, MARK_SIZE, DIGIT_HEIGHT}; }
constexpr QRect lv_mark(const QRect& box) { return {box.x() - 8, box.y(), MARK_SIZE, DIGIT_HEIGHT}; }

// Interface scales for which digit images ship: 1 = "2k", 2 = "4k".
constexpr int SCALES[] = {1, 2};

inline QRect scaled(const QRect& r, int scale) {
    return {r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale};
}

}  // namespace velmora::status_embed::layout
