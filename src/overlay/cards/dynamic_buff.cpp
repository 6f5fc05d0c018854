#include "overlay/cards/dynamic_buff.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "widgets/menu_style.h"
#include "config/record_fields.h"

namespace velmora {

DynamicBuff::DynamicBuff(const Json& r, QWidget* parent)
    : BuffWidget(record_text(r, "name", QStringLiteral("BUFF")), record_text(r, "icon", QString()),
                 record_int(r, "duration", 30), record_int(r, "alert_sec", 10),
                 record_text(r, "sound", QString()), parent) {
    sound_vol = record_int(r, "vol", 100);
    is_fixed = false;
    remove_on_finish = true;
    running = true;
    alerted = false;
}

void DynamicBuff::_ensure_menu() {
    if (menu) return;
    menu = new QMenu(this);
    menu->setStyleSheet(MENU_STYLE);
    connect(menu->addAction(QStringLiteral("타이머 제거")), &QAction::triggered, this,
            [this] { emit removed(this); });
    connect(menu->addAction(QStringLiteral("일시정지 / 재개")), &QAction::triggered, this,
            &BuffWidget::pause_toggle);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("설정창 열기")), &QAction::triggered, this,
            &DynamicBuff::_open_overlay_settings);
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
