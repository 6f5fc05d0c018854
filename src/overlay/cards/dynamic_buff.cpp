#include "overlay/cards/dynamic_buff.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "overlay/cards/view_menu.h"

namespace velmora {

DynamicBuff::DynamicBuff(const HotkeyTimer& t, QWidget* parent)
    : BuffWidget(t.name, t.icon, t.duration, t.alert_sec, t.sound, parent) {
    sound_vol = t.vol;
    is_fixed = false;
    remove_on_finish = true;
    running = true;
    alerted = false;
}

void DynamicBuff::_ensure_menu() {
    if (menu) return;
    menu = new QMenu(this);
    style_view_menu(menu);
    connect(menu->addAction(QStringLiteral("타이머 제거")), &QAction::triggered, this,
            [this] { emit removed(this); });
    connect(menu->addAction(QStringLiteral("일시정지 / 재개")), &QAction::triggered, this,
            &BuffWidget::pause_toggle);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("설정창 열기")), &QAction::triggered, this,
            &DynamicBuff::open_overlay_settings);
}

void DynamicBuff::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        e->accept();
        open_menu_from_press();
        return;
    }
    BuffWidget::mousePressEvent(e);
}

}  // namespace velmora
