#include "overlay/card_board.h"

#include "audio/sound_api.h"
#include "base/hotkey_string.h"
#include "config/config_owner.h"
#include "overlay/cards/drag_background_panel.h"
#include "overlay/cards/hotkey_border_overlay.h"
#include "overlay/overlay_placement.h"

#include <QBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Linear scans: the lists hold a handful of timers.
const ClickTimer* find_click_timer(const QString& id) {
    for (const ClickTimer& t : config().model().click_timers)
        if (t.id == id) return &t;
    return nullptr;
}

const HotkeyTimer* find_hotkey_timer(const QString& key) {
    for (const KeyedHotkeyTimer& t : config().model().hotkey_timers)
        if (t.key == key) return &t.timer;
    return nullptr;
}

}  // namespace

CardBoard::CardBoard(QWidget& view, OverlayPlacement& placement, CardBoardHost& host)
    : QObject(&view), _view(view), _placement(placement), _host(host) {
    _bg_alpha = config().model().view.bg_alpha;
    build_frame();

    _fx_clock.start();
    _fx_timer = new QTimer(this);
    _fx_timer->setInterval(50);
    connect(_fx_timer, &QTimer::timeout, this, &CardBoard::fx_tick);
    _fx_timer->start();

    _stopwatch = new Stopwatch(content);
    rebuild_fixed_widgets(true);
    _view_had_display_groups = any_display_group_on();

    _gc_timer = new QTimer(this);
    _gc_timer->setInterval(500);
    connect(_gc_timer, &QTimer::timeout, this, &CardBoard::gc_tick);
    _gc_timer->start();
}

void CardBoard::build_frame() {
    root_layout = new QVBoxLayout(&_view);
    root_layout->setContentsMargins(0, 0, 0, 0);
    root_layout->setSpacing(0);
    _bg_panel = new DragBackgroundPanel(&_view);
    _bg_panel->setContentsMargins(0, 0, 0, 0);
    root_layout->addWidget(_bg_panel);
    content = _bg_panel->content;
    _hotkey_border = new HotkeyBorderOverlay(&_view);
    _hotkey_border->setGeometry(_view.rect());
    _hotkey_border->raise();
    _hotkey_border->show();
}

void CardBoard::detach_card(QWidget* card) {
    if (auto* layout = content ? content->layout() : nullptr) layout->removeWidget(card);
    if (auto* buff = qobject_cast<BuffWidget*>(card)) {
        buff->dispose();
        return;
    }
    card->hide();
    card->setParent(nullptr);
    card->deleteLater();
}

void CardBoard::rebuild_fixed_widgets(bool initial) {
    // A copy: the cards below read the model again, and a save in between
    // would replace it.
    const std::vector<ClickTimer> timers = config().model().click_timers;
    QStringList new_order;
    for (const ClickTimer& t : timers) new_order << t.id;
    for (const QString& id : fixed_widgets.keys())
        if (!new_order.contains(id)) remove_fixed_by_id(id);
    _fixed_order.clear();
    for (const ClickTimer& t : timers) {
        const QString& id = t.id;
        if (id.isEmpty()) continue;
        _fixed_order << id;
        if (!fixed_widgets.contains(id)) {
            auto* card = new FixedBuff(t, content);
            fixed_widgets.insert(id, card);
        } else {
            update_fixed_runtime(id);
        }
    }
    if (!initial) update_view_rendering();
}

void CardBoard::update_fixed_runtime(const QString& fixed_id) {
    FixedBuff* card = fixed_widgets.value(fixed_id);
    const ClickTimer* t = find_click_timer(fixed_id);
    if (!card || !t) return;
    card->name = t->name;
    card->sound = t->sound;
    card->alert_sec = t->alert_sec;
    card->sound_vol = t->vol;
    card->set_icon(t->icon);
    const int new_duration = std::max(1, t->duration);
    if (new_duration != card->duration) {
        card->start_over(new_duration);
        if (card->running) {
            if (!card->timer->isActive()) card->timer->start(1000);
        } else {
            card->timer->stop();
        }
    }
    card->update();
}

void CardBoard::remove_fixed_by_id(const QString& fixed_id) {
    FixedBuff* card = fixed_widgets.take(fixed_id);
    _fixed_order.removeAll(fixed_id);
    if (!card) return;
    stop_sound_tag(card->_sound_tag);
    detach_card(card);
    QTimer::singleShot(0, this, &CardBoard::update_view_rendering);
}

void CardBoard::spawn_dynamic(const QString& key_name) {
    if (config().model().hotkeys.global_paused) return;
    if (!_host.card_board_hotkey_allowed()) return;
    const QString key = normalize_hotkey_string(key_name);
    if (key.isEmpty() || !config().model().hotkeys.hotkeys_enabled) return;
    const HotkeyTimer* t = find_hotkey_timer(key);
    if (!t) return;

    if (DynamicBuff* card = dynamic_widgets.value(key)) {
        card->sound = t->sound;
        card->alert_sec = t->alert_sec;
        card->set_icon(t->icon);
        card->restart(t->duration);
        update_view_rendering();
        return;
    }
    auto* card = new DynamicBuff(*t, content);
    card->hotkey = key;
    connect_removed(card, key);
    dynamic_widgets.insert(key, card);
    _dynamic_order.removeAll(key);
    _dynamic_order << key;
    update_view_rendering();
    QTimer::singleShot(0, this, [this] { _host.card_board_card_added(); });
}

void CardBoard::remove_dynamic(DynamicBuff* card, const QString& key_name) {
    QString key = key_name;
    if (key.isEmpty() && card) {
        for (auto it = dynamic_widgets.cbegin(); it != dynamic_widgets.cend(); ++it)
            if (it.value() == card) key = it.key();
    }
    if (!card) card = dynamic_widgets.value(key);
    if (card) detach_card(card);
    // A late signal from a card that was already replaced must not drop its successor.
    DynamicBuff* stored = dynamic_widgets.value(key);
    if (!key.isEmpty() && (!stored || stored == card)) {
        dynamic_widgets.remove(key);
        _dynamic_order.removeAll(key);
    }
    update_view_rendering();
}

void CardBoard::remove_dynamic_by_key(const QString& key_name) {
    const QString normalised = normalize_hotkey_string(key_name);
    const QString key = normalised.isEmpty() ? key_name : normalised;
    if (DynamicBuff* card = dynamic_widgets.value(key)) remove_dynamic(card, key);
}

void CardBoard::connect_removed(DynamicBuff* card, const QString& key) {
    connect(card, &BuffWidget::removed, this,
            [this, key](QWidget* w) { remove_dynamic(qobject_cast<DynamicBuff*>(w), key); });
}

bool CardBoard::rebind_dynamic(const QString& old_key, const QString& new_key) {
    DynamicBuff* card = dynamic_widgets.value(old_key);
    if (!card || new_key.isEmpty()) return false;
    if (new_key == old_key) return true;
    // A card left under the new key has no timer of its own any more.
    if (DynamicBuff* stale = dynamic_widgets.value(new_key)) remove_dynamic(stale, new_key);
    dynamic_widgets.remove(old_key);
    dynamic_widgets.insert(new_key, card);
    // Same place in the start order: equal times left keep their order.
    _dynamic_order.removeAll(new_key);
    const qsizetype at = _dynamic_order.indexOf(old_key);
    if (at >= 0)
        _dynamic_order[at] = new_key;
    else
        _dynamic_order << new_key;
    // The repeat flag is read under the card's key, and its removal must find it.
    card->hotkey = new_key;
    disconnect(card, &BuffWidget::removed, this, nullptr);
    connect_removed(card, new_key);
    return true;
}

QList<QWidget*> CardBoard::cards_in_layout_order() const {
    QList<QWidget*> cards;
    if (!content || !content->layout()) return cards;
    QLayout* layout = content->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) cards << w;
    return cards;
}

void CardBoard::rebuild_layout() {
    const auto ratio = _placement.center_ratio();

    QWidget* fresh = make_card_container(_bg_panel);
    fresh->setObjectName(QStringLiteral("content"));
    QBoxLayout* box = nullptr;
    if (config().model().view.layout_mode == QLatin1String("horizontal")) {
        box = new QHBoxLayout(fresh);
    } else {
        box = new QVBoxLayout(fresh);
        box->setSizeConstraint(QLayout::SetFixedSize);
    }
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    if (!_stopwatch) _stopwatch = new Stopwatch(fresh);
    QList<QWidget*> all;
    all << _stopwatch.data();
    for (FixedBuff* c : fixed_widgets)
        if (c) all << c;
    for (const QString& k : _dynamic_order)
        if (DynamicBuff* c = dynamic_widgets.value(k)) all << c;
    for (QWidget* w : all) {
        const bool was_visible = w->isVisibleTo(w->parentWidget() ? w->parentWidget() : w);
        w->setParent(fresh);
        w->setVisible(was_visible);
    }
    _stopwatch->update_geometry();
    for (FixedBuff* c : fixed_widgets)
        if (c) c->update_geometry();
    for (DynamicBuff* c : dynamic_widgets)
        if (c) c->update_geometry();

    const ViewSettings& view = config().model().view;
    const bool show_sw = view.show_stopwatch;
    const bool show_fixed = view.show_fixed;
    const bool show_dyn = view.show_dynamic;
    if (!show_sw && !show_fixed && !show_dyn) {
        for (QWidget* w : all) w->hide();
        _view.hide();
    }

    _stopwatch->setVisible(show_sw);
    if (show_sw) box->addWidget(_stopwatch, 0, Qt::AlignTop | Qt::AlignLeft);

    for (FixedBuff* c : fixed_widgets)
        if (c) c->hide();
    if (show_fixed) {
        for (const QString& id : _fixed_order) {
            FixedBuff* card = fixed_widgets.value(id);
            if (!card) continue;
            const ClickTimer* t = find_click_timer(id);
            if (!t || !t->show) continue;
            box->addWidget(card, 0, Qt::AlignTop | Qt::AlignLeft);
            card->show();
        }
    }

    QList<DynamicBuff*> running;
    for (const QString& k : _dynamic_order)
        if (DynamicBuff* c = dynamic_widgets.value(k)) running << c;
    for (DynamicBuff* c : running) c->hide();
    if (show_dyn) {
        std::stable_sort(running.begin(), running.end(), [](DynamicBuff* a, DynamicBuff* b) {
            return std::max(0, a->remaining) < std::max(0, b->remaining);
        });
        for (DynamicBuff* c : running) {
            box->addWidget(c, 0, Qt::AlignTop | Qt::AlignLeft);
            c->show();
        }
    }

    QWidget* old = content;
    if (QLayout* panel_layout = _bg_panel->layout()) {
        if (old) panel_layout->removeWidget(old);
        panel_layout->addWidget(fresh);
    }
    if (old) {
        old->setParent(nullptr);
        old->deleteLater();
    }
    content = fresh;
    _bg_panel->content = fresh;
    fresh->show();

    QTimer::singleShot(0, this, &CardBoard::recalc);
    _placement.schedule_restore(ratio);
    _bg_panel->update();
}

void CardBoard::recalc() {
    _bg_panel->setMinimumSize(80, 60);
    _bg_panel->adjustSize();
    const QSize s = _bg_panel->sizeHint();
    _bg_panel->setFixedSize(s);
    _view.setFixedSize(s);
}

bool CardBoard::any_display_group_on() {
    const ViewSettings& view = config().model().view;
    return view.show_stopwatch || view.show_fixed || view.show_dynamic;
}

void CardBoard::update_view_rendering() {
    const bool had_groups = _view_had_display_groups;
    _view_had_display_groups = any_display_group_on();
    rebuild_layout();
    if (!_view_had_display_groups)
        _host.card_board_groups_changed(false);
    else if (!had_groups)
        _host.card_board_groups_changed(true);
}

void CardBoard::apply_style() {
    _bg_alpha = config().model().view.bg_alpha;
    _view.update();
    if (_stopwatch) _stopwatch->update();
    for (FixedBuff* c : fixed_widgets)
        if (c) c->update();
    for (DynamicBuff* c : dynamic_widgets)
        if (c) c->update();
    _bg_panel->update();
}

void CardBoard::gc_tick() {
    for (const QString& key : QStringList(_dynamic_order)) {
        DynamicBuff* card = dynamic_widgets.value(key);
        if (!card) {
            dynamic_widgets.remove(key);
            _dynamic_order.removeAll(key);
        } else if (card->remove_on_finish && card->remaining <= 0) {
            remove_dynamic(card, key);
        }
    }
}

void CardBoard::fx_tick() {
    _host.card_board_effects_tick();
    for (FixedBuff* c : fixed_widgets)
        if (c && c->isVisible()) c->fx_update();
    for (DynamicBuff* c : dynamic_widgets)
        if (c && c->isVisible()) c->fx_update();
}

qint64 CardBoard::shared_fx_elapsed_ms() const {
    return _fx_clock.isValid() ? _fx_clock.elapsed() : 0;
}

bool CardBoard::effects_running() const { return _fx_timer && _fx_timer->isActive(); }

void CardBoard::stop_effects() {
    if (_fx_timer) _fx_timer->stop();
}

}  // namespace velmora
