#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QMenu;
class QTimer;

namespace velmora {

class CardLayers;

// The square countdown card. FixedBuff and DynamicBuff derive from it; a bare
// BuffWidget is never shown. Fields are public on purpose: the view window's
// refresh and global pause write them directly (running, remaining, timer, ...).
//
// For the view window:
//  - connect `removed` to the removal of the card (hotkey cards emit it at zero
//    and from their menu; the card then hides and deletes itself);
//  - implement CardHost (card_host.h) to give cards the shared effects clock and
//    show_settings;
//  - call update_geometry() on every layout rebuild;
//  - to freeze a card for the global pause: running = false, timer->stop(), silence().
class BuffWidget : public QWidget {
    Q_OBJECT
  public:
    BuffWidget(const QString& name, const QString& icon, int duration, int alert_sec,
               const QString& sound, QWidget* parent = nullptr);
    ~BuffWidget() override;

    QString name;
    QString icon_name;
    QPixmap icon;
    int duration = 1;
    int remaining = 1;
    int alert_sec = 0;
    QString sound;
    int sound_vol = 100;
    bool running = true;
    bool alerted = false;
    bool remove_on_finish = true;
    bool _finished_emitted = false;
    QTimer* timer = nullptr;  // 1 s countdown tick (precise, so a countdown does not drift)
    QString _sound_tag;
    int tile = 74;

    // Takes the card out of service for good: stops its countdown and sounds,
    // hides it and deletes it once no menu of its own is running.
    void dispose();
    bool disposed() const { return disposed_; }

    // Set by the subclasses.
    bool is_fixed = false;
    QString fixed_id;
    QString hotkey;
    QMenu* menu = nullptr;
    // The card's menu, built at first use where the subclass defers it.
    QMenu* card_menu() {
        _ensure_menu();
        return menu;
    }

    bool _hover = false;
    bool _pressed = false;
    bool _drag_block = true;
    QTimer* _alert_timer = nullptr;  // next repetition of a repeating alert, or null
    int _alert_gen = 0;
    qint64 _last_alert_started_ms = 0;
    qint64 _last_alert_duration_ms = 0;
    bool _end_sound_pending = false;
    bool _end_sound_played = false;
    // The pending length re-ask of a repeating alert and the queued end sound
    // (exposed so that tests can fire them without waiting).
    QPointer<QTimer> _alert_retry_timer;
    QPointer<QTimer> _end_sound_timer;

    // Unique among live cards and stable for the card's life.
    quint64 identity() const { return identity_; }

    void update_geometry();
    void set_icon(const QString& icon_name);
    void restart(std::optional<int> new_duration = std::nullopt);
    // Begins a new run without touching the countdown timer: ends a repeating
    // alert, forgets the end sound and sets the time back to the full length.
    // Whatever starts a card's countdown over goes through here.
    void start_over(std::optional<int> new_duration = std::nullopt);
    void tick();
    static QString fmt(int seconds);
    void open_overlay_settings();
    // Stops and discards the repeat timer, then stops this card's sounds.
    void silence();
    // Stops and discards the repeat timer only (a playing sound runs on).
    void stop_alert_timer();
    void click_restart();
    // Starts or stops the countdown; under the global pause the card stays
    // still and runs (or not) from the resume on.
    void set_running(bool on);
    // "일시정지 / 재개" of both cards: flips running; resuming waits a whole second again.
    void pause_toggle();
    bool in_alert_window() const { return alert_sec > 0 && remaining <= alert_sec; }
    // Whether the card's look follows the shared effects clock (the glow of a
    // running hotkey card, and its orange pulse in the alert window).
    bool pulse_animates() const { return !is_fixed && running; }
    // The shared effects tick's repaint: only a card whose pulse animates.
    void fx_update();

    // Steps of the repeating alert chain, bound to its generation and volume.
    void alert_schedule_step(int gen, int vol);
    void alert_repeat_step(int gen, int vol);

  signals:
    void removed(QWidget* card);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Opens `menu` at the pointer for a right press (the subclasses' menus open on the press).
    void open_menu_from_press();
    // Builds `menu` if the subclass defers it.
    virtual void _ensure_menu() {}

  private:
    void fire_alert();
    bool repeat_enabled() const;
    void queue_end_sound();
    void finish();
    int play_counted(const QString& text, int vol);

    // Runs a menu of this card; a card disposed meanwhile is deleted after it returns.
    void run_menu(QMenu* m, const QPoint& at);

    std::unique_ptr<CardLayers> layers_;
    quint64 identity_ = 0;
    bool disposed_ = false;
    int menus_running_ = 0;
    // A right press that opened the menu already; the context-menu event that
    // follows it on some platforms must not open it a second time.
    bool menu_opened_by_press_ = false;
};

}  // namespace velmora
