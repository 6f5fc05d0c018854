#pragma once

#include "overlay/cards/dynamic_buff.h"
#include "overlay/cards/fixed_buff.h"
#include "overlay/cards/stopwatch.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTimer;
class QVBoxLayout;
class QWidget;

namespace velmora {

class DragBackgroundPanel;
class HotkeyBorderOverlay;
class OverlayPlacement;

// What the card board asks of the view window around it.
class CardBoardHost {
public:
    virtual ~CardBoardHost() = default;
    // A hotkey may start a card now: chat mode is off and the game is in front.
    virtual bool card_board_hotkey_allowed() = 0;
    // Runs first on every effects tick; the visibility rule rides on it.
    virtual void card_board_effects_tick() = 0;
    // Every display group went off (`on` false), or one came back on.
    virtual void card_board_groups_changed(bool on) = 0;
    // A new hotkey card joined the view.
    virtual void card_board_card_added() = 0;
};

// The view window's cards and their layout: the stopwatch, the click cards in
// their configured order, the running hotkey cards in start order, the frame
// they sit in, the shared 50 ms effects tick and the 500 ms clean-up.
class CardBoard : public QObject {
    Q_OBJECT
public:
    // Builds the frame inside `view`, the stopwatch and the click cards.
    CardBoard(QWidget& view, OverlayPlacement& placement, CardBoardHost& host);

    // --- click cards ---
    void rebuild_fixed_widgets(bool initial = false);
    void update_fixed_runtime(const QString& fixed_id);
    void remove_fixed_by_id(const QString& fixed_id);

    // --- hotkey cards ---
    // Starts or restarts the hotkey card of `key_name`, unless something holds hotkeys back.
    void spawn_dynamic(const QString& key_name);
    void remove_dynamic(DynamicBuff* card, const QString& key_name = {});
    void remove_dynamic_by_key(const QString& key_name);
    // The timer of `old_key` is bound to `new_key` now: its running card goes
    // with it, as it is (time left, alert, end sound, place in the order).
    // False when no card ran under `old_key`.
    bool rebind_dynamic(const QString& old_key, const QString& new_key);

    // --- layout ---
    void rebuild_layout();
    // Rebuilds the layout and lets the view follow the display groups.
    void update_view_rendering();
    void recalc();
    void apply_style();
    // At least one of the stopwatch, click-timer and hotkey-timer groups is shown.
    static bool any_display_group_on();
    // The cards in their current container order (shown or not).
    QList<QWidget*> cards_in_layout_order() const;

    // --- ticks ---
    void fx_tick();
    void gc_tick();
    qint64 shared_fx_elapsed_ms() const;
    bool effects_running() const;
    // Program exit: the effects tick stops.
    void stop_effects();

    // --- what is on the board ---
    Stopwatch* stopwatch() const { return _stopwatch; }
    FixedBuff* fixed_card(const QString& id) const { return fixed_widgets.value(id); }
    DynamicBuff* dynamic_card(const QString& key) const { return dynamic_widgets.value(key); }
    bool has_fixed(const QString& id) const { return fixed_widgets.contains(id); }
    bool has_dynamic(const QString& key) const { return dynamic_widgets.contains(key); }
    // Click-card ids in their configured order.
    QStringList fixed_order() const { return _fixed_order; }
    // Hotkeys of the running cards, sorted.
    QStringList dynamic_keys() const { return dynamic_widgets.keys(); }
    // Hotkeys of the running cards in start order.
    QStringList dynamic_order() const { return _dynamic_order; }
    const QMap<QString, QPointer<FixedBuff>>& fixed_cards() const { return fixed_widgets; }
    const QMap<QString, QPointer<DynamicBuff>>& dynamic_cards() const { return dynamic_widgets; }
    HotkeyBorderOverlay* hotkey_border() const { return _hotkey_border; }
    DragBackgroundPanel* bg_panel() const { return _bg_panel; }
    int bg_alpha() const { return _bg_alpha; }

private:
    void build_frame();
    void detach_card(QWidget* card);
    void connect_removed(DynamicBuff* card, const QString& key);

    QWidget& _view;
    OverlayPlacement& _placement;
    CardBoardHost& _host;

    QPointer<Stopwatch> _stopwatch;
    QMap<QString, QPointer<FixedBuff>> fixed_widgets;
    QStringList _fixed_order;
    // Insertion order = start order (kept in _dynamic_order).
    QMap<QString, QPointer<DynamicBuff>> dynamic_widgets;
    QStringList _dynamic_order;
    QVBoxLayout* root_layout = nullptr;
    DragBackgroundPanel* _bg_panel = nullptr;
    QWidget* content = nullptr;
    HotkeyBorderOverlay* _hotkey_border = nullptr;
    QElapsedTimer _fx_clock;
    QTimer* _fx_timer = nullptr;
    QTimer* _gc_timer = nullptr;
    bool _view_had_display_groups = true;
    int _bg_alpha = 120;
};

}  // namespace velmora
