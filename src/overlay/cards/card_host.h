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
    // Opens the settings window.
    virtual void show_settings() = 0;
};

// The host of a widget's top-level window, or nullptr.
CardHost* card_host_of(const QWidget* widget);

// The shared effects time for a card: the host's clock, 0 when the host fails,
// the monotonic clock when there is no host (pulses keep moving in previews).
qint64 card_fx_elapsed_ms(const QWidget* widget);

// Calls show_settings on the widget's host, if there is one.
void open_host_settings(const QWidget* widget);

}  // namespace velmora
