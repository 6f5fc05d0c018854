#pragma once

#include <QtGlobal>

class QWidget;

namespace velmora {

// What a card asks of the window it lives in. The view window implements it
// (class Overlay : public QWidget, public CardHost); cards find it with
// dynamic_cast on their top-level window, so a card also works without one.
class CardHost {
  public:
    virtual ~CardHost() = default;
    // Milliseconds on the shared effects clock; every card pulses in step with it.
    virtual qint64 shared_fx_elapsed_ms() const = 0;
    // Whether the shared effects tick runs, repainting every pulsing card.
    virtual bool effects_running() const { return false; }
    // Opens the settings window.
    virtual void show_settings() = 0;

    // The global pause. While it holds nothing counts; what the player does to
    // a card takes effect frozen and runs from the resume on.
    virtual bool timers_frozen() const { return false; }
    // Whether `card` runs again at the resume.
    virtual bool runs_at_resume(const QWidget* card) const {
        Q_UNUSED(card);
        return false;
    }
    virtual void set_runs_at_resume(const QWidget* card, bool run) {
        Q_UNUSED(card);
        Q_UNUSED(run);
    }
};

// The host of a widget's top-level window, or nullptr.
CardHost* card_host_of(const QWidget* widget);

// The shared effects time for a card: the host's clock, 0 when the host fails,
// the monotonic clock when there is no host (pulses keep moving in previews).
qint64 card_fx_elapsed_ms(const QWidget* widget);

// Whether the host's effects tick repaints `card` anyway (it pulses, shows and
// the tick runs): then a change of its own can wait for that frame.
bool card_repainted_by_effects(const QWidget* card, bool pulses);

// Calls show_settings on the widget's host, if there is one.
void open_host_settings(const QWidget* widget);

// Whether the card's host holds every timer still (the global pause).
bool card_frozen(const QWidget* card);
// The running state a card action starts from: while frozen, the one it resumes with.
bool card_effective_running(const QWidget* card, bool running);
// Asks to run (or stop) a card; true when it may count now. While frozen the
// wish is kept for the resume and the answer is false.
bool card_request_run(const QWidget* card, bool run);

}  // namespace velmora
