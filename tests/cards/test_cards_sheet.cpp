// Renders every card state at view scale 100 and 175 into one sheet and checks
// a few pixels of it; the sheet is saved for people to look at.
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <memory>

#include "base/app_paths.h"
#include "config/config.h"
#include "overlay/cards/drag_background_panel.h"
#include "overlay/cards/dynamic_buff.h"
#include "overlay/cards/fixed_buff.h"
#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/cards/pause_toast_popup.h"
#include "overlay/cards/stopwatch.h"
#include "overlay/cards/view_scale.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;

namespace {

// Holds finished pixels, not a widget, so the cards can be destroyed before the sheet is put
// together.
struct Cell {
    QString label;
    QImage image;
};

// Renders like the screen would over the game: no window background, so
// translucent parts stay translucent on the sheet.
QImage grab_of(QWidget* w, QWidget::RenderFlags flags = QWidget::DrawChildren) {
    // A widget that was never shown has not been styled or laid out, so that is done by hand here.
    // The size must be final before the image is allocated from it.
    w->ensurePolished();
    if (w->layout()) w->layout()->activate();
    w->adjustSize();
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), flags);
    return img;
}

// The icon is a file name; npc.png is the one render_sheet() copies into the icon directory, and
// an empty name gives the card without an icon.
Json rec(const char* name, int duration, int alert_sec, const char* icon) {
    Json r = Json::object();
    r["name"] = name;
    r["duration"] = duration;
    r["alert_sec"] = alert_sec;
    r["icon"] = icon;
    r["id"] = "1";
    return r;
}

// A small view window stand-in: backdrop panel, two cards, the border on top.
QImage border_frame(const QString& mode) {
    // The frame lives on the stack and owns the panel, the cards and the border through their
    // parents, so they all go away once the picture has been taken.
    QWidget frame;
    frame.setAttribute(Qt::WA_TranslucentBackground);
    auto* root = new QHBoxLayout(&frame);
    root->setContentsMargins(0, 0, 0, 0);
    auto* panel = new DragBackgroundPanel(&frame);
    root->addWidget(panel);
    auto* row = new QHBoxLayout(panel->content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* sw = new Stopwatch(panel->content);
    sw->elapsed = 83;
    row->addWidget(sw);
    auto* fixed = new FixedBuff(ClickTimer::from_json(rec("블레싱", 300, 10, "npc.png")), panel->content);
    // Setting the fields directly, without click_restart(), shows a running card whose timer was
    // never started.
    fixed->running = true;
    fixed->remaining = 254;
    row->addWidget(fixed);
    // The border is not part of the layout and copies the frame's rectangle, so the frame needs
    // its size first.
    frame.adjustSize();
    auto* border = new HotkeyBorderOverlay(&frame);
    border->setGeometry(frame.rect());
    border->set_mode(mode);
    // A new pulse begins faint, at 60; full strength is set after the mode so that the border
    // shows clearly on the sheet.
    border->_pulse_alpha = 255;
    border->raise();
    return grab_of(&frame);
}

// The order of the cells matters: render_sheet() reads index 0 as the idle click card and index 4
// as the hotkey alert. Widgets are built anew on each call, after the view scale has been stored,
// and each is drawn as soon as its state is set.
QList<Cell> render_states() {
    QList<Cell> cells;
    auto add = [&](const QString& label, QWidget* w) { cells.append({label, grab_of(w)}); };

    FixedBuff idle(ClickTimer::from_json(rec("블레싱", 1800, 10, "npc.png")));
    add("click idle", &idle);
    FixedBuff running(ClickTimer::from_json(rec("블레싱", 1800, 10, "npc.png")));
    running.click_restart();
    // Set after click_restart(), which would put it back to the full 1800.
    running.remaining = 1234;
    add("click running", &running);
    FixedBuff hover(ClickTimer::from_json(rec("블레싱", 1800, 10, "npc.png")));
    hover.click_restart();
    hover.remaining = 1199;
    hover._hover = true;
    add("click hover", &hover);

    DynamicBuff hot(HotkeyTimer::from_json(rec("速度增加 어질리티", 120, 10, "npc.png")));
    hot.remaining = 95;
    add("hotkey running", &hot);
    DynamicBuff alert(HotkeyTimer::from_json(rec("어질리티", 120, 10, "npc.png")));
    // 7 is below the alert_sec of 10, which puts the card in its alert style.
    alert.remaining = 7;
    add("hotkey alert", &alert);
    DynamicBuff paused(HotkeyTimer::from_json(rec("어질리티", 120, 10, "npc.png")));
    paused.remaining = 64;
    paused.pause_toggle();
    add("hotkey paused", &paused);
    DynamicBuff no_icon(HotkeyTimer::from_json(rec("글로리아", 60, 10, "")));
    no_icon.remaining = 42;
    add("no icon", &no_icon);

    Stopwatch short_sw;
    // 754 seconds is 12 min 34 s, and the 3725 further down is 1 h 2 min 5 s, so the two
    // stopwatches lie on either side of an hour.
    short_sw.elapsed = 754;
    short_sw.running = true;
    add("stopwatch <1h", &short_sw);
    Stopwatch long_sw;
    long_sw.elapsed = 3725;
    add("stopwatch >1h", &long_sw);

    cells.append({"border pause", border_frame(QStringLiteral("pause"))});
    cells.append({"border chat", border_frame(QStringLiteral("chat"))});

    for (const QString& text : {QStringLiteral("⏸ 일시정지"), QStringLiteral("💬 채팅모드"),
                                QStringLiteral("▶ 재개됨")}) {
        PauseToastPopup toast;
        toast.set_text(text);
        // The toast is a translucent window: its rounded backdrop is its window background.
        cells.append(
            {"toast", grab_of(&toast, QWidget::DrawWindowBackground | QWidget::DrawChildren)});
    }
    // Stops the timers that were started along the way. The cast is unchecked, so only widgets
    // derived from BuffWidget may be in this list.
    for (auto* w :
         std::initializer_list<QWidget*>{&idle, &running, &hover, &hot, &alert, &paused, &no_icon})
        static_cast<BuffWidget*>(w)->timer->stop();
    return cells;
}

}  // namespace

class TestCardsSheet : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before any widget exists, so text asking for Malgun Gothic has a substitute where
    // that font is not installed.
    void initTestCase() { QFont::insertSubstitution("Malgun Gothic", "NanumGothic"); }

    // The fake time 1'100'550 is 1000 periods of 1100 plus 550, which is half a period and so the
    // peak of such a wave.
    void render_sheet() {
        testing::TempDataDir tmp;
        // QFile::copy() does not create directories, so the target must exist before the icon is
        // copied.
        QDir().mkpath(paths().ICON_DIR);
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/program/icons/npc.png"),
                            paths().ICON_DIR + QStringLiteral("/npc.png")));
        // Pulses at their peak so the alert colours show at full strength.
        testing::FakeClock clock(1'100'550);

        QList<QList<Cell>> rows;
        // Row 0 is scale 100 and row 1 is scale 175; the checks below index them that way.
        for (int scale : {100, 175}) {
            set_stored("view_scale", scale);
            rows.append(render_states());
        }

        // Sizes follow the view scale.
        QCOMPARE(rows[0][0].image.size(), QSize(74, 74));
        // 74 * 1.75 = 129.5, which rounds to the even 130.
        QCOMPARE(rows[1][0].image.size(), QSize(130, 130));
        // The alert card's frame is orange at the pulse peak; the idle one has none.
        const QImage& alert = rows[0][4].image;
        const int side = std::max(18, static_cast<int>(0.75 * (74 - 2 * 2)));  // box 70 x 70
        // side is 0.75 * 70 = 52.5, cut to 52, so x = 37 - 26 - 2 = 9: a point just left of the
        // centred square, halfway down the card.
        const QColor edge = alert.pixelColor(37 - side / 2 - 2, 37);
        // Ranges rather than an exact colour leave room for blending while still ruling out grey
        // and green.
        QVERIFY2(edge.red() > 200 && edge.green() > 90 && edge.green() < 180 && edge.blue() < 60,
                 qPrintable(edge.name(QColor::HexArgb)));
        // Corners are the card backdrop (18, 24, 28, 120) under its outline, never opaque.
        QVERIFY(rows[0][0].image.pixelColor(37, 37).alpha() > 0);

        // The first pass only measures, since the image has to be allocated before anything is
        // drawn. The drawing pass must advance in the same way or cells would run off the sheet: a
        // card 74 wide takes 86 pixels with its padding, and narrower pictures are given 70 so
        // their labels have room.
        const int pad = 12;
        const int label_h = 18;
        int width = 0;
        int height = pad;
        for (const auto& row : rows) {
            int w = pad;
            int h = 0;
            for (const Cell& c : row) {
                w += std::max(c.image.width(), 70) + pad;
                h = std::max(h, c.image.height());
            }
            width = std::max(width, w);
            height += h + label_h + pad;
        }
        QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(74, 86, 96));
        QPainter p(&sheet);
        p.setPen(Qt::white);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(11);
        p.setFont(f);
        int y = pad;
        // Repeats the steps of the measuring loop; a change to spacing or minimum width belongs in
        // both.
        for (const auto& row : rows) {
            int x = pad;
            int h = 0;
            for (const Cell& c : row) {
                p.drawImage(x, y, c.image);
                p.drawText(
                    QRect(x, y + c.image.height() + 2, std::max(c.image.width(), 70), label_h),
                    Qt::AlignLeft | Qt::AlignTop, c.label);
                x += std::max(c.image.width(), 70) + pad;
                h = std::max(h, c.image.height());
            }
            y += h + label_h + pad;
        }
        // Finishes painting before the image is saved; otherwise the painter would stay active on
        // it until the function returns.
        p.end();
        // QImage::save() returns false when the directory is missing, so it is created first.
        QDir().mkpath(QStringLiteral(VELMORA_SCREENSHOT_DIR));
        QVERIFY(sheet.save(QStringLiteral(VELMORA_SCREENSHOT_DIR "/cards_sheet.png")));
    }
};

QTEST_MAIN(TestCardsSheet)
#include "test_cards_sheet.moc"
