/*
 * Lets cards query and steer the window they live in without knowing its class. Each helper finds
 * the host through the card's top-level window and falls back to a plain answer when there is
 * none, so a card without a host counts as not frozen. During a global pause, run requests are
 * stored with the host instead of taking effect.
 */
#include "overlay/cards/card_host.h"

#include <QWidget>
#include <exception>

#include "base/clock.h"

namespace velmora {

CardHost* card_host_of(const QWidget* widget) {
    if (!widget) return nullptr;
    // Looked up on each call, so a card moved to another window finds its new host.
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

bool card_repainted_by_effects(const QWidget* card, bool pulses) {
    if (!pulses || !card || !card->isVisible()) return false;
    const CardHost* host = card_host_of(card);
    return host && host->effects_running();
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

bool card_frozen(const QWidget* card) {
    const CardHost* host = card_host_of(card);
    return host && host->timers_frozen();
}

bool card_effective_running(const QWidget* card, bool running) {
    const CardHost* host = card_host_of(card);
    if (!host || !host->timers_frozen()) return running;
    return host->runs_at_resume(card);
}

bool card_request_run(const QWidget* card, bool run) {
    CardHost* host = card_host_of(card);
    if (!host || !host->timers_frozen()) return run;
    host->set_runs_at_resume(card, run);
    // False keeps the caller's timer stopped even when the stored wish is to run.
    return false;
}

}  // namespace velmora
