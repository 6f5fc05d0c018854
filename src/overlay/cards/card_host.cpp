#include "overlay/cards/card_host.h"

#include <QWidget>
#include <exception>

#include "app/clock.h"

namespace velmora {

CardHost* card_host_of(const QWidget* widget) {
    if (!widget) return nullptr;
    return dynamic_cast<CardHost*>(widget->window());
}

qint64 card_fx_elapsed_ms(const QWidget* widget) {
    CardHost* host = card_host_of(widget);
    if (!host) return clock::monotonic_ms();
    try {
        return host->shared_fx_elapsed_ms();
    } catch (const std::exception&) {
        return 0;
    }
}

void open_host_settings(const QWidget* widget) {
    if (CardHost* host = card_host_of(widget)) {
        try {
            host->show_settings();
        } catch (const std::exception& e) {
            qWarning("show_settings failed: %s", e.what());
        }
    }
}

}  // namespace velmora
