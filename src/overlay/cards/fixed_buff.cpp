#include "overlay/cards/fixed_buff.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

#include "overlay/cards/view_menu.h"
#include "widgets/minute_second_dialog.h"
#include "widgets/time_text.h"

namespace velmora {

FixedBuff::FixedBuff(const ClickTimer& t, QWidget* parent)
    : BuffWidget(t.name, t.icon, t.duration, t.alert_sec, t.sound, parent) {
    sound_vol = t.vol;
    fixed_id = t.id;
    is_fixed = true;
    remove_on_finish = false;
    running = false;
    remaining = 0;
    alerted = false;
    timer->stop();

    menu = new QMenu(this);
    style_view_menu(menu);
    connect(menu->addAction(QStringLiteral("일시정지 / 재개")), &QAction::triggered, this,
            &BuffWidget::pause_toggle);
    connect(menu->addAction(QStringLiteral("남은 시간 변경")), &QAction::triggered, this,
            &FixedBuff::change_remaining);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("버프 해제")), &QAction::triggered, this,
            &FixedBuff::deactivate);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("설정창 열기")), &QAction::triggered, this,
            &FixedBuff::open_overlay_settings);
}

void FixedBuff::deactivate() {
    remaining = 0;
    alerted = false;
    set_running(false);
    silence();
    update();
}

void FixedBuff::change_remaining() {
    MinuteSecondDialog dlg(this, QStringLiteral("남은 시간 변경"), fmt(remaining));
    if (dlg.exec() != QDialog::Accepted) return;
    apply_remaining_text(dlg.value_text());
}

void FixedBuff::apply_remaining_text(const QString& text) {
    const std::optional<int> seconds = parse_ms(text);
    if (!seconds) return;
    remaining = std::max(0, *seconds);
    alerted = false;
    set_running(remaining > 0);
    if (running) timer->start(1000);  // the new time gets a whole first second
}

void FixedBuff::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        e->accept();
        open_menu_from_press();
        return;
    }
    BuffWidget::mousePressEvent(e);
}

void FixedBuff::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        BuffWidget::mouseReleaseEvent(e);
        return;
    }
    _pressed = false;
    restart(duration);
    set_running(true);
    e->accept();
}

}  // namespace velmora
