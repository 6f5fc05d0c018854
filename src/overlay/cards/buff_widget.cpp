#include "overlay/cards/buff_widget.h"
#include "overlay/cards/card_layers.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <exception>

#include "overlay/cards/view_menu.h"
#include "base/clock.h"
#include "audio/sound_api.h"
#include "config/config_owner.h"
#include "config/path_helpers.h"
#include "overlay/cards/card_host.h"
#include "audio/tts_voices.h"
#include "overlay/cards/view_scale.h"
#include "widgets/time_text.h"

namespace velmora {

namespace {

quint64 next_identity() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// End sounds play after the card may be gone: everything is captured by value.
void play_end_sound(const QString& value, int vol, const QString& tag, const QString& name) {
    const QString text = is_tts_sound(value) ? tts_end_text(name) : QString();
    play_selected_sound(value, vol, tag, text);
}

}  // namespace

BuffWidget::BuffWidget(const QString& name_, const QString& icon_, int duration_, int alert_sec_,
                       const QString& sound_, QWidget* parent)
    : QWidget(parent), identity_(next_identity()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);

    name = name_;
    icon_name = icon_;
    icon = safe_pixmap(icon_name);
    duration = std::max(1, duration_);
    remaining = duration;
    alert_sec = std::max(0, alert_sec_);
    sound = sound_;
    _sound_tag = QStringLiteral("buff:%1").arg(identity_);
    tile = vget(QStringLiteral("view_tile"), 74);

    timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &BuffWidget::tick);

    setFixedSize(tile, tile);
    timer->start();
}

BuffWidget::~BuffWidget() = default;

void BuffWidget::update_geometry() {
    tile = vget(QStringLiteral("view_tile"), 74);
    setFixedSize(tile, tile);
    update();
}

void BuffWidget::set_icon(const QString& value) {
    icon_name = value;
    icon = safe_pixmap(icon_name);
    update();
}

QString BuffWidget::fmt(int seconds) { return fmt_ms(seconds); }

void BuffWidget::open_overlay_settings() { open_host_settings(this); }

void BuffWidget::stop_alert_timer() {
    if (!_alert_timer) return;
    _alert_timer->stop();
    _alert_timer->disconnect();
    _alert_timer->deleteLater();
    _alert_timer = nullptr;
}

void BuffWidget::silence() {
    stop_alert_timer();
    stop_sound_tag(_sound_tag);
}

void BuffWidget::start_over(std::optional<int> new_duration) {
    stop_alert_timer();
    _end_sound_pending = false;
    _end_sound_played = false;
    if (new_duration) duration = std::max(1, *new_duration);
    remaining = duration;
    alerted = false;
}

void BuffWidget::restart(std::optional<int> new_duration) {
    start_over(new_duration);
    if (!timer->isActive() && !card_frozen(this)) timer->start(1000);
    update();
}

void BuffWidget::set_running(bool on) {
    const bool now = card_request_run(this, on);
    if (now && (!running || !timer->isActive())) timer->start(1000);
    if (!now) timer->stop();
    running = now;
    update();
}

void BuffWidget::click_restart() {
    set_running(true);
    restart();
}

void BuffWidget::pause_toggle() {
    set_running(!card_effective_running(this, running));
}

void BuffWidget::tick() {
    if (!running) return;
    if (remaining > 0) {
        --remaining;
        // A pulsing card is repainted by the next effects tick, at most 50 ms
        // on; a paint of its own would cost the window a second frame.
        if (!card_repainted_by_effects(this, pulse_animates())) update();
    }
    if (!alerted && alert_sec > 0 && remaining == alert_sec) fire_alert();
    if (remaining <= 0) {
        stop_alert_timer();
        queue_end_sound();
        finish();
    }
}

int BuffWidget::play_counted(const QString& text, int vol) {
    _last_alert_started_ms = clock::wall_ms();
    const int len = play_selected_sound(sound, vol, _sound_tag, text);
    _last_alert_duration_ms = len > 0 ? len : 1000;
    return len;
}

bool BuffWidget::repeat_enabled() const {
    const ConfigModel& m = config().model();
    if (is_fixed) {
        for (const ClickTimer& t : m.click_timers)
            if (t.id == fixed_id) return t.repeat;
        return false;
    }
    for (const KeyedHotkeyTimer& t : m.hotkey_timers)
        if (t.key == hotkey) return t.timer.repeat;
    return false;
}

void BuffWidget::fire_alert() {
    alerted = true;
    if (sound.trimmed().isEmpty()) return;
    const int vol = sound_vol;
    const bool spoken = is_tts_sound(sound);
    // Without a player nothing could be re-asked for its length; play once.
    const bool repeat = !spoken && sound_backend() != nullptr && repeat_enabled();
    stop_alert_timer();
    if (!repeat) {
        play_counted(spoken ? tts_alert_text(name, alert_sec) : QString(), vol);
        return;
    }
    const int gen = ++_alert_gen;
    play_counted(QString(), vol);
    _alert_timer = new QTimer(this);
    _alert_timer->setSingleShot(true);
    _alert_timer->setTimerType(Qt::PreciseTimer);
    alert_schedule_step(gen, vol);
}

void BuffWidget::alert_schedule_step(int gen, int vol) {
    if (gen != _alert_gen || !_alert_timer) return;
    if (remaining <= 0 || !running) {
        stop_alert_timer();
        return;
    }
    const int len = sound_duration_ms(sound, 0);
    if (len <= 0) {
        // Length not reported yet: ask again shortly. The timer is a child, so
        // it never fires after the card is gone.
        auto* retry = new QTimer(this);
        retry->setSingleShot(true);
        connect(retry, &QTimer::timeout, this, [this, gen, vol, retry] {
            retry->deleteLater();
            alert_schedule_step(gen, vol);
        });
        _alert_retry_timer = retry;
        retry->start(200);
        return;
    }
    const int gap = std::max(120, len + 80);
    _alert_timer->disconnect();
    connect(_alert_timer, &QTimer::timeout, this,
            [this, gen, vol] { alert_repeat_step(gen, vol); });
    _alert_timer->start(gap);
}

void BuffWidget::alert_repeat_step(int gen, int vol) {
    if (gen != _alert_gen) return;
    if (remaining <= 0 || !running) {
        stop_alert_timer();
        return;
    }
    play_counted(QString(), vol);
    alert_schedule_step(gen, vol);
}

void BuffWidget::queue_end_sound() {
    if (_end_sound_played || _end_sound_pending) return;
    const EndSounds& ends = config().model().end_sounds;
    const QString value = (is_fixed ? ends.fixed_sound : ends.dynamic_sound).trimmed();
    int vol = std::clamp(is_fixed ? ends.fixed_vol : ends.dynamic_vol, 0, 100);
    if (vol <= 0) vol = 100;
    const QString tag =
        (is_fixed ? QStringLiteral("fixed_end:%1") : QStringLiteral("dynamic_end:%1"))
            .arg(identity_);
    if (value.isEmpty()) {
        _end_sound_played = true;
        return;
    }
    _end_sound_pending = true;
    qint64 left = 0;
    if (_last_alert_started_ms > 0 && _last_alert_duration_ms > 0) {
        left = std::max<qint64>(
            0, _last_alert_started_ms + _last_alert_duration_ms - clock::wall_ms());
    }
    if (left == 0) {
        play_end_sound(value, vol, tag, name);
        _end_sound_pending = false;
        _end_sound_played = true;
        return;
    }
    // Parented to the application, not the card: a removed card still ends with its sound.
    auto* t = new QTimer(QCoreApplication::instance());
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    const QString captured_name = name;
    QObject::connect(t, &QTimer::timeout, t, [t, value, vol, tag, captured_name] {
        play_end_sound(value, vol, tag, captured_name);
        t->deleteLater();
    });
    _end_sound_timer = t;
    t->start(static_cast<int>(left + 20));
}

void BuffWidget::finish() {
    if (!remove_on_finish) {
        remaining = 0;
        running = false;
        timer->stop();
        update();
        return;
    }
    if (_finished_emitted) return;
    _finished_emitted = true;
    timer->stop();
    try {
        emit removed(this);
    } catch (const std::exception& e) {
        qWarning("card removal failed: %s", e.what());
    }
    dispose();
}

void BuffWidget::dispose() {
    if (disposed_) return;
    disposed_ = true;
    running = false;
    timer->stop();
    silence();
    // Deleting the card under its own running menu would pull the menu out
    // from under its event loop: close the menu and delete once it returned.
    if (menus_running_ > 0 && menu) menu->close();
    hide();
    setParent(nullptr);
    if (menus_running_ == 0) deleteLater();
}

void BuffWidget::run_menu(QMenu* m, const QPoint& at) {
    QPointer<BuffWidget> self(this);
    ++menus_running_;
    m->exec(at);
    if (!self) return;
    --menus_running_;
    if (disposed_ && menus_running_ == 0) deleteLater();
}

void BuffWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    if (e->modifiers() & Qt::AltModifier) {
        _drag_block = true;
        e->accept();
        return;
    }
    _pressed = true;
    update();
    if (_drag_block)
        e->accept();
    else
        e->ignore();
}

void BuffWidget::mouseMoveEvent(QMouseEvent* e) {
    if ((e->buttons() & Qt::LeftButton) && _drag_block) {
        e->accept();
        return;
    }
    e->ignore();
}

void BuffWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    _pressed = false;
    update();
    if (_drag_block) {
        _drag_block = false;
        e->accept();
        return;
    }
    click_restart();
    e->ignore();
}

void BuffWidget::enterEvent(QEnterEvent* e) {
    _hover = true;
    update();
    QWidget::enterEvent(e);
}

void BuffWidget::leaveEvent(QEvent* e) {
    _hover = false;
    _pressed = false;
    update();
    QWidget::leaveEvent(e);
}

void BuffWidget::open_menu_from_press() {
    _ensure_menu();
    if (!menu) return;
    menu_opened_by_press_ = true;
    run_menu(menu, QCursor::pos());
}

void BuffWidget::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    if (menu_opened_by_press_ && e->reason() == QContextMenuEvent::Mouse) {
        menu_opened_by_press_ = false;
        return;
    }
    menu_opened_by_press_ = false;
    _ensure_menu();
    if (menu) {
        run_menu(menu, e->globalPos());
        return;
    }
    auto* fallback = new QMenu(this);
    fallback->setAttribute(Qt::WA_DeleteOnClose);
    style_view_menu(fallback);
    QAction* remove = fallback->addAction(QStringLiteral("삭제"));
    connect(remove, &QAction::triggered, this, [this] { emit removed(this); });
    run_menu(fallback, e->globalPos());
}

}  // namespace velmora
