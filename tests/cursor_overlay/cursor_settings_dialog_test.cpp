// The live cursor dialog: modes, loading without side effects, slider bounds,
// colour edits and the preview's ring sizes.
#include "cursor_overlay/color_picker_widget.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "cursor_overlay/cursor_preview.h"
#include "cursor_overlay/cursor_settings_dialog.h"
#include "cursor_overlay/value_slider_widget.h"
#include "support/fake_clock.h"
#include "support/fake_desktop.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Sends the event straight to the widget and returns once it is handled, so widgets that were
// never shown can be driven too. `button` is the one that caused the event, `held` the buttons
// down after it.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPoint at) {
    mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
// A move is caused by no button; the left one appears only among those held, which is what makes
// it a drag.
void drag(QWidget* w, QPoint at) { mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
void release(QWidget* w, QPoint at) {
    mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Member order counts: the scripted desktop and clock are built before the layer and destroyed
// after it, so the layer has them for its whole life.
struct Rig {
    ScopedFakeDesktop fake;
    FakeClock clock;
    CursorHighlightOverlay layer;
};

}  // namespace

// The dialog is worked through its child widgets and the outcome is read from the layer it was
// given. The picker and the preview are also tested alone, without a layer.
class CursorSettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opening_changes_nothing_and_shows_the_layer() {
        Rig r;
        r.layer.set_enabled(true);
        // Size and alpha lie above the sliders' ends of 120 and 150 on purpose, to tell what the
        // dialog shows from what the layer keeps.
        r.layer.set_style(200, 5, QColor(10, 200, 30, 235), 200, false);
        const QVariantMap before = r.layer.snapshot();
        CursorSettingsDialog dialog(&r.layer);
        QSignalSpy changed(&dialog, &CursorSettingsDialog::settingsChanged);
        // The spy cannot see signals sent during construction, so the loading is run once more
        // under it. The snapshot comparison covers both loads.
        dialog.sync_from_overlay();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(r.layer.snapshot(), before);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("커서 강조 설정"));
        QVERIFY(dialog.compositor_note->isHidden());
        QVERIFY(dialog.ring_check->isChecked());
        QVERIFY(!dialog.image_check->isChecked());
        // Out of the sliders' ranges: shown at their ends, kept by the layer.
        QCOMPARE(dialog.size_slider->value(), 120);
        QCOMPARE(dialog.alpha_slider->value(), 150);
        QCOMPARE(dialog.thickness_slider->value(), 5);
        QCOMPARE(dialog.size_label->text(), QStringLiteral("크기  120px"));
        QCOMPARE(dialog.thickness_label->text(), QStringLiteral("굵기  5px"));
        QCOMPARE(dialog.alpha_label->text(), QStringLiteral("투명도  150"));
        QCOMPARE(r.layer.snapshot()["size"].toInt(), 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(screenshot_path("cursor_settings_dialog.png")));

        // The first change applies every slider value and an opaque colour.
        dialog.thickness_slider->setValue(6);
        QCOMPARE(changed.count(), 1);
        const QVariantMap after = r.layer.snapshot();
        QCOMPARE(after["size"].toInt(), 120);
        QCOMPARE(after["alpha"].toInt(), 150);
        QCOMPARE(after["thickness"].toInt(), 6);
        QCOMPARE(after["color"].value<QColor>().alpha(), 255);
        const QColor c = after["color"].value<QColor>();
        // One step of difference is allowed per channel: the colour passes through whole-number
        // hue, saturation and value on its way back to RGB.
        QVERIFY(qAbs(c.red() - 10) <= 1 && qAbs(c.green() - 200) <= 1 && qAbs(c.blue() - 30) <= 1);
    }

    void modes_exclude_each_other_and_clearing_switches_off() {
        Rig r;
        r.layer.set_enabled(true);
        CursorSettingsDialog dialog(&r.layer);
        QSignalSpy changed(&dialog, &CursorSettingsDialog::settingsChanged);
        QVERIFY(dialog.ring_check->isChecked());

        // Ticking one box clears the other. That clearing must not count as the user switching the
        // highlight off, nor send a second signal.
        dialog.image_check->setChecked(true);
        QVERIFY(!dialog.ring_check->isChecked());
        QVERIFY(r.layer.is_enabled());
        QVERIFY(r.layer.cursor_style().use_image_cursor);
        QCOMPARE(changed.count(), 1);
        // Arrow mode greys the ring's sliders; a colour change still sends their values.
        for (QSlider* s : {dialog.size_slider, dialog.thickness_slider, dialog.alpha_slider}) {
            QVERIFY(!s->isEnabled());
            QVERIFY(s->styleSheet().contains("#2a2a2a"));
        }
        QCOMPARE(dialog.size_label->styleSheet(), QStringLiteral("color: #6f6f6f;"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(screenshot_path("cursor_settings_dialog_arrow.png")));
        dialog.value_bar->set_value(100);
        // The signal is emitted by hand to stand for a user's move of the bar, so that the dialog
        // passes the colour on.
        emit dialog.value_bar->valueChanged(100);
        QCOMPARE(r.layer.cursor_style().ring_size, dialog.size_slider->value());
        QCOMPARE(r.layer.cursor_style().color.value(), 100);

        // Clearing the ticked box of the current mode: off, the other stays clear.
        dialog.image_check->setChecked(false);
        QVERIFY(!dialog.ring_check->isChecked());
        QVERIFY(!r.layer.is_enabled());
        QVERIFY(!r.layer.isVisible());
        // With no mode ticked the sliders are usable again; only arrow mode greys them.
        for (QSlider* s : {dialog.size_slider, dialog.thickness_slider, dialog.alpha_slider}) {
            QVERIFY(s->isEnabled());
            QVERIFY(s->styleSheet().isEmpty());
        }

        dialog.ring_check->setChecked(true);
        QVERIFY(r.layer.is_enabled());
        QVERIFY(!r.layer.cursor_style().use_image_cursor);
        dialog.ring_check->setChecked(false);
        QVERIFY(!r.layer.is_enabled());
    }

    // The note says why nothing shows while no compositor runs, and leaves
    // once one starts, with the dialog open.
    void without_a_compositor_a_note_explains_the_missing_highlight() {
        Rig r;
        // Taken away before the layer is switched on, so its first look already finds no
        // compositor and the dialog opens with the note.
        r.fake->set_compositor(false);
        r.layer.set_enabled(true);
        CursorSettingsDialog dialog(&r.layer);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.compositor_note->isVisible());
        QVERIFY(dialog.compositor_note->text().startsWith(
            QStringLiteral("화면 합성 관리자(컴포지터)가 실행되고 있지 않아")));
        // The box follows the setting, not what is on screen: the layer is enabled but hidden.
        QVERIFY(dialog.ring_check->isChecked());
        QVERIFY(!r.layer.isVisible());
        QVERIFY(dialog.grab().save(screenshot_path("cursor_settings_dialog_no_compositor.png")));

        r.fake->set_compositor(true);
        // The layer keeps its last answer about the compositor for this long. Without the advance,
        // the tick would not ask again and the note would stay.
        r.clock.advance(CURSOR_COMPOSITOR_RECHECK_MS);
        r.layer.tick();
        QVERIFY(r.layer.isVisible());
        QVERIFY(!dialog.compositor_note->isVisible());
    }

    // A grey has no hue of its own, so the picker needs a fixed one to stand at. Changing the
    // brightness must not move it.
    void grey_loads_hue_110_and_the_bar_keeps_it() {
        Rig r;
        r.layer.set_style(std::nullopt, std::nullopt, QColor(128, 128, 128), std::nullopt, std::nullopt);
        CursorSettingsDialog dialog(&r.layer);
        QCOMPARE(dialog.picker->hue(), 110);
        QCOMPARE(dialog.picker->saturation(), 0);
        QCOMPARE(dialog.value_bar->value(), 128);
        // With 256 rows there is one for each value from 0 to 255; the top row gives 255.
        dialog.value_bar->resize(24, 256);
        press(dialog.value_bar, QPoint(10, 0));
        QCOMPARE(dialog.value_bar->value(), 255);
        QCOMPARE(dialog.picker->hue(), 110);
        // At saturation 0 the hue has no effect, so full value gives white.
        QCOMPARE(r.layer.cursor_style().color, QColor(255, 255, 255));
        release(dialog.value_bar, QPoint(10, 0));
    }

    void picker_drag_clamps_to_its_edges() {
        ColorPickerWidget picker;
        // The largest coordinates are 199 and 179, the divisors in the sums below.
        picker.resize(200, 180);
        QSignalSpy spy(&picker, &ColorPickerWidget::colorChanged);
        press(&picker, QPoint(100, 90));
        QCOMPARE(picker.hue(), 180);  // 100 / 199 * 359 = 180.4
        // Saturation grows upwards: y = 90 is 179 - 90 = 89 steps above the bottom row.
        QCOMPARE(picker.saturation(), 127);  // 89 / 179 * 255 = 126.8
        drag(&picker, QPoint(-40, -40));
        QCOMPARE(picker.hue(), 0);
        QCOMPARE(picker.saturation(), 255);
        drag(&picker, QPoint(900, 900));
        QCOMPARE(picker.hue(), 359);
        QCOMPARE(picker.saturation(), 0);
        // The press and the two held moves give one signal each, also when the pointer is outside
        // the widget.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.last().at(0).value<QColor>().alpha(), 255);
        release(&picker, QPoint(900, 900));
        drag(&picker, QPoint(-40, -40));  // not held: ignored
        QCOMPARE(spy.count(), 3);
        picker.set_color(QColor());  // invalid: ignored
        QCOMPARE(picker.hue(), 359);
    }

    // The ring's side grows evenly from 24 px at size 20 to the widget's side less 24 at size 120,
    // and the box is centred. In a 120 px preview, size 20 starts at (120 - 24) / 2 = 48.
    void preview_ring_sizes() {
        CursorPreview preview;
        QCOMPARE(preview.size(), QSize(120, 120));
        preview.set_style(20);
        QCOMPARE(preview.ring_box(), QRect(48, 48, 24, 24));
        preview.set_style(120);
        QCOMPARE(preview.ring_box(), QRect(12, 12, 96, 96));
        preview.set_style(500);  // clamped to 120 for the preview
        QCOMPARE(preview.ring_box().width(), 96);
        preview.setFixedSize(54, 54);
        preview.set_style(120);
        // The upper end follows the widget: 54 - 24 = 30, where the larger preview gave 96.
        QCOMPARE(preview.ring_box(), QRect(12, 12, 30, 30));
        preview.set_style(70);  // halfway: 24 + 6 * 0.5 = 27
        QCOMPARE(preview.ring_box().width(), 27);
    }
};

QTEST_MAIN(CursorSettingsDialogTest)
#include "cursor_settings_dialog_test.moc"
