/*
 * Drives a KeyPoller with simulated keys, a fake clock and a temporary data folder, and checks
 * which host calls come out. A typical test stores its configuration, builds the poller, sets the
 * keys that are down, calls tick() and compares the calls recorded by the host. The order matters:
 * bindings are built from the configuration in the constructor or in rebuild(), while key state is
 * sampled at a tick, so a release has to be seen by a tick before the same key can count as
 * pressed again. Other tests start the real timer and let the event loop deliver the polls, or
 * call the toggle conflict functions without a poller.
 */
#include <QFile>
#include <QtTest>
#include <functional>

#include "config/config.h"
#include "input/key_poller.h"
#include "input/key_poller_host.h"
#include "input/status_track_key.h"
#include "input/toggle_conflict.h"
#include "key_desktop.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;
using velmora::testing::FakeClock;
using velmora::testing::ScopedKeyDesktop;
using velmora::testing::TempDataDir;

// Lets a Json value be the type of a test data column, which addColumn and QFETCH handle through
// Qt's metatype system.
Q_DECLARE_METATYPE(velmora::Json)

namespace {

// Windows virtual-key codes. Several names equal macros of the Windows headers, so including those
// headers above this line would break the declaration. VK_ALT is the code for either Alt key,
// VK_RALT the one for the right key alone.
constexpr int VK_ENTER = 0x0D, VK_SHIFT = 0x10, VK_CTRL = 0x11, VK_ALT = 0x12, VK_PAUSE = 0x13,
              VK_CAPS = 0x14, VK_A = 0x41, VK_B = 0x42, VK_J = 0x4A, VK_LWIN = 0x5B, VK_F8 = 0x77,
              VK_F9 = 0x78, VK_RALT = 0xA5;

// Records every call in order: "spawn:<combo>", "pause", "status", "enter".
class RecordingHost : public KeyPollerHost {
  public:
    void spawn_dynamic_slot(const QString& key) override {
        calls << "spawn:" + key;
        // The hook runs after the call is recorded and while the poller is still inside tick(), so
        // a test can change configuration or bindings in the middle of a tick.
        if (on_spawn) on_spawn();
    }
    void toggle_global_pause() override { calls << "pause"; }
    void toggle_status_fixed_target() override { calls << "status"; }
    void notify_chat_enter_pressed() override {
        calls << "enter";
        // Thrown after recording, so a test can see that the call arrived even though it failed.
        if (throw_on_enter) throw std::runtime_error("view window failure");
    }
    // Hands over the calls and empties the list, so the next comparison sees only what happened
    // since.
    QStringList take() { return std::exchange(calls, {}); }

    QStringList calls;
    std::function<void()> on_spawn;
    bool throw_on_enter = false;
};

// Replaces the whole set of records rather than adding to it. The records carry no "enabled"
// field, and the tests rely on such records firing.
void set_buffs(const QStringList& keys) {
    Json buffs = Json::object();
    for (const QString& k : keys) buffs[ss(k)] = Json{{"name", "x"}, {"time", 10}};
    set_stored("dynamic_buffs", buffs);
}

// Edits a copy and stores it back. The key should already be in the set, since indexing with an
// unknown one would create a record holding nothing but the flag.
void set_enabled(const char* key, bool enabled) {
    Json buffs = CFG["dynamic_buffs"];
    buffs[key]["enabled"] = enabled;
    set_stored("dynamic_buffs", buffs);
}

}  // namespace

class TestKeyPoller : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this before each test function and each data row, on the same object. Replacing
    // the host therefore matters: it drops leftover calls, the throw flag and an on_spawn hook
    // whose captured references died with the earlier test.
    void init() {
        data_ = std::make_unique<TempDataDir>();
        clock_ = std::make_unique<FakeClock>();
        keys_ = std::make_unique<ScopedKeyDesktop>();
        host_ = RecordingHost();
    }
    // Undoes init() in reverse order. The pollers are locals of the tests, so they are already
    // gone when the fakes are destroyed.
    void cleanup() {
        keys_.reset();
        clock_.reset();
        data_.reset();
    }

    void timer_runs_every_20_ms() {
        KeyPoller poller(&host_);
        QVERIFY(!poller.is_active());
        poller.start();
        QVERIFY(poller.is_active());
        QCOMPARE(poller.findChild<QTimer*>()->interval(), 20);
        poller.stop();
        QVERIFY(!poller.is_active());
    }

    void reported_key_changes_let_the_poller_rest_while_no_key_is_held() {
        keys_->enable_key_watch();
        set_buffs({"J"});
        KeyPoller poller(&host_);
        poller.start();
        QVERIFY(keys_->watched());
        // A poll that finds no key down puts the poller to rest: it stays active, but no longer
        // polls.
        poller.tick();
        QVERIFY(poller.is_active());
        QVERIFY(!poller.is_polling());

        // The change wakes it: a poll right away, then every 20 ms while held.
        keys_->change({VK_J});
        QVERIFY(poller.is_polling());
        // The wake-up poll arrives through the event loop, so the check has to wait for it. It
        // leaves the list untouched, so the take() below also proves that further polls of the
        // held key added nothing.
        QTRY_COMPARE(host_.calls, QStringList{"spawn:J"});
        poller.tick();
        QVERIFY(poller.is_polling());
        QCOMPARE(host_.take(), QStringList{"spawn:J"});

        keys_->change({});
        // Polling ends only once a poll has seen the key up. That same poll makes the next J a new
        // press.
        QTRY_VERIFY(!poller.is_polling());
        keys_->change({VK_J});
        QTRY_COMPARE(host_.calls, QStringList{"spawn:J"});

        // Stopping also gives up the key watch, so the change reported below must not wake the
        // poller.
        poller.stop();
        QVERIFY(!keys_->watched());
        QVERIFY(!poller.is_polling());
        keys_->change({});
        QVERIFY(!poller.is_polling());
    }

    void without_reported_key_changes_the_poller_polls_always() {
        set_buffs({"J"});
        KeyPoller poller(&host_);
        poller.start();
        QVERIFY(!keys_->watched());
        poller.tick();
        QVERIFY(poller.is_polling());
        keys_->hold({VK_J});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{"spawn:J"});
    }

    void held_key_fires_once_and_again_after_release() {
        set_buffs({"J"});
        KeyPoller poller(&host_);
        keys_->hold({VK_J});
        for (int i = 0; i < 5; ++i) poller.tick();
        QCOMPARE(host_.take(), QStringList{"spawn:J"});
        keys_->release_all();
        // This tick lets the poller see J up. Without it, J would be down in both neighbouring
        // samples and the second hold would not be a new press.
        poller.tick();
        keys_->hold({VK_J});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{"spawn:J"});
    }

    void modifiers_must_match_exactly_data() {
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("J alone") << QList<int>{VK_J} << QStringList{"spawn:J"};
        QTest::newRow("Alt+J") << QList<int>{VK_ALT, VK_J} << QStringList{"spawn:Alt+J"};
        QTest::newRow("right Alt counts as Alt")
            << QList<int>{VK_RALT, VK_J} << QStringList{"spawn:Alt+J"};
        QTest::newRow("Ctrl+Alt+J")
            << QList<int>{VK_CTRL, VK_ALT, VK_J} << QStringList{"spawn:Ctrl+Alt+J"};
        QTest::newRow("Ctrl+J matches nothing") << QList<int>{VK_CTRL, VK_J} << QStringList{};
        QTest::newRow("Alt+Shift+J matches nothing")
            << QList<int>{VK_ALT, VK_SHIFT, VK_J} << QStringList{};
        QTest::newRow("Win+J matches nothing") << QList<int>{VK_LWIN, VK_J} << QStringList{};
        QTest::newRow("modifiers alone") << QList<int>{VK_CTRL, VK_ALT} << QStringList{};
    }
    void modifiers_must_match_exactly() {
        QFETCH(QList<int>, held);
        QFETCH(QStringList, expected);
        set_buffs({"J", "Alt+J", "Ctrl+Alt+J"});
        KeyPoller poller(&host_);
        // A tick with nothing held comes first, so the row's keys go down between two samples.
        poller.tick();
        keys_->hold(held);  // all keys of the row go down in the same tick
        poller.tick();
        QCOMPARE(host_.take(), expected);
    }

    // One press of a key starts at most one timer: what the modifiers do while
    // the key stays held is no new press. Each step is one tick with exactly
    // those keys held.
    void modifiers_changing_under_a_held_key_data() {
        QTest::addColumn<QList<QList<int>>>("steps");
        QTest::addColumn<QStringList>("expected");
        using Steps = QList<QList<int>>;
        QTest::newRow("Alt let go before J")
            << Steps{{VK_ALT}, {VK_ALT, VK_J}, {VK_J}, {}} << QStringList{"spawn:Alt+J"};
        QTest::newRow("Alt added to a held J")
            << Steps{{VK_J}, {VK_J, VK_ALT}, {VK_J}, {}} << QStringList{"spawn:J"};
        QTest::newRow("Ctrl tapped while J is held")
            << Steps{{VK_J}, {VK_J, VK_CTRL}, {VK_J}} << QStringList{"spawn:J"};
        // The press is used up while Ctrl+J matches nothing. J then stays down, so neither plain J
        // nor Alt+J may fire afterwards, although both are bound.
        QTest::newRow("pressed with an unbound modifier, then it goes")
            << Steps{{VK_CTRL, VK_J}, {VK_J}, {VK_ALT, VK_J}} << QStringList{};
        // Traced: Alt+J fires, J goes up while Alt stays, Alt+J fires again, letting go of Alt
        // does nothing, all keys go up, and J alone fires.
        QTest::newRow("each new press counts")
            << Steps{{VK_ALT, VK_J}, {VK_ALT}, {VK_ALT, VK_J}, {VK_J}, {}, {VK_J}}
            << QStringList{"spawn:Alt+J", "spawn:Alt+J", "spawn:J"};
        QTest::newRow("Alt and J in the same tick")
            << Steps{{VK_ALT, VK_J}, {VK_J}} << QStringList{"spawn:Alt+J"};
    }
    void modifiers_changing_under_a_held_key() {
        QFETCH(QList<QList<int>>, steps);
        QFETCH(QStringList, expected);
        set_buffs({"J", "Alt+J"});
        KeyPoller poller(&host_);
        for (const QList<int>& held : steps) {
            keys_->hold(held);
            poller.tick();
        }
        QCOMPARE(host_.take(), expected);
    }

    void bindings_sorted_by_modifier_count_then_text() {
        // Of the nine names, three are dropped. The rest sort as two modifiers (Ctrl+Alt+J), one
        // (Alt+J, Alt+K, Shift+Num+) and none (J, Num+). Spelling is normalized first: "alt + k"
        // becomes "Alt+K".
        set_buffs({"J", "alt + k", "Ctrl+Alt+J", "Alt+J", "WheelUp", "Alt+WheelDown", "F13", "Num+",
                   "Shift+Num+"});
        KeyPoller poller(&host_);
        QStringList combos;
        for (const auto& b : poller.bindings()) combos << b.combo;
        // Wheel names and keys without a code (F13) are not polled.
        QCOMPARE(combos, (QStringList{"Ctrl+Alt+J", "Alt+J", "Alt+K", "Shift+Num+", "J", "Num+"}));
        // In "Shift+Num+" the last plus belongs to the key name and is not a separator, so the
        // binding has a key code and exactly one modifier.
        QCOMPARE(poller.bindings()[3].vk, 0x6B);
        QCOMPARE(poller.bindings()[3].mods, QStringList{"Shift"});
    }

    void two_bindings_in_one_tick_fire_in_binding_order() {
        set_buffs({"Alt+B", "Alt+A"});
        KeyPoller poller(&host_);
        keys_->hold({VK_ALT, VK_B, VK_A});
        poller.tick();
        QCOMPARE(host_.take(), (QStringList{"spawn:Alt+A", "spawn:Alt+B"}));
    }

    void disabled_record_never_fires() {
        set_buffs({"A", "B"});
        set_enabled("A", false);
        set_enabled("B", true);
        KeyPoller poller(&host_);
        keys_->hold({VK_A});
        poller.tick();
        keys_->hold({VK_B});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{"spawn:B"});
        // Enabling it later works without a rebuild: the flag is read at the press.
        set_enabled("A", true);
        keys_->hold({VK_A});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{"spawn:A"});
    }

    void host_may_rebuild_during_a_press() {
        set_buffs({"Alt+A", "Alt+B"});
        KeyPoller poller(&host_);
        // Swaps the bindings while tick() is working through matches from the old ones. Only the
        // first call is checked, so whether Alt+B still fires in that tick is left open;
        // afterwards Z is the sole binding.
        host_.on_spawn = [&] {
            set_buffs({"Z"});
            poller.rebuild();
        };
        keys_->hold({VK_ALT, VK_A, VK_B});
        poller.tick();
        QCOMPARE(host_.take().first(), QString("spawn:Alt+A"));
        QCOMPARE(poller.bindings().size(), 1);
    }

    void pause_toggle_is_debounced_by_a_quarter_second() {
        KeyPoller poller(&host_);
        keys_->hold({VK_PAUSE});
        poller.tick();
        poller.tick();  // held: no second toggle
        QCOMPARE(host_.take(), QStringList{"pause"});
        keys_->release_all();
        poller.tick();
        clock_->advance(100);
        keys_->hold({VK_PAUSE});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{});  // within 0.25 s
        keys_->release_all();
        poller.tick();
        // 100 + 150 ms since the accepted press. The rejected press at 100 ms must not restart the
        // wait, or only 150 ms would count here and the toggle would be refused.
        clock_->advance(150);
        keys_->hold({VK_PAUSE});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{"pause"});  // exactly 0.25 s after the last one
    }

    void toggle_key_with_modifiers_needs_exactly_them() {
        set_stored("hotkeys_toggle_key", "ctrl+pause");
        KeyPoller poller(&host_);
        keys_->hold({VK_PAUSE});
        poller.tick();
        keys_->hold({VK_CTRL, VK_SHIFT, VK_PAUSE});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{});
        // Pause has been down since the first step and is never released. Unlike a timer key, the
        // toggle fires as soon as its exact combination is reached, even if that happens by
        // letting go of Shift.
        keys_->hold({VK_CTRL, VK_PAUSE});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{"pause"});
    }

    void toggle_binding_from_configuration_data() {
        QTest::addColumn<Json>("value");
        QTest::addColumn<int>("vk");  // 0 = no binding
        QTest::newRow("empty means Pause") << Json("") << VK_PAUSE;
        QTest::newRow("absent means Pause") << Json() << VK_PAUSE;
        QTest::newRow("F8") << Json("f8") << VK_F8;
        // A key that is named but cannot be polled leaves no binding at all; it does not fall back
        // to Pause.
        QTest::newRow("no key code") << Json("F13") << 0;
        QTest::newRow("wheel") << Json("Alt+WheelUp") << 0;
    }
    void toggle_binding_from_configuration() {
        QFETCH(Json, value);
        QFETCH(int, vk);
        // A null value stands for the setting being absent, so it is erased instead of stored as
        // null.
        if (value.is_null())
            erase_stored("hotkeys_toggle_key");
        else
            set_stored("hotkeys_toggle_key", value);
        KeyPoller poller(&host_);
        QCOMPARE(poller.toggle_binding().has_value(), vk != 0);
        if (vk) QCOMPARE(poller.toggle_binding()->vk, vk);
    }

    void enter_notifies_chat_whatever_the_modifiers() {
        KeyPoller poller(&host_);
        keys_->hold({VK_SHIFT, VK_ENTER});
        poller.tick();
        // Enter is still held here, so this tick adds nothing. The two expected calls come from
        // the two separate presses, one with Shift and one without.
        poller.tick();
        keys_->release_all();
        poller.tick();
        keys_->hold({VK_ENTER});
        poller.tick();
        QCOMPARE(host_.take(), (QStringList{"enter", "enter"}));
    }

    void failing_host_call_does_not_stop_the_tick() {
        set_buffs({"J"});
        host_.throw_on_enter = true;
        KeyPoller poller(&host_);
        // Enter is reported before timers start, so the exception comes first and J shows that the
        // rest of the tick still ran.
        keys_->hold({VK_ENTER, VK_J});
        poller.tick();
        QCOMPARE(host_.take(), (QStringList{"enter", "spawn:J"}));
    }

    void status_track_key_defaults_to_capslock() {
        KeyPoller poller(&host_);
        keys_->hold({VK_CAPS});
        poller.tick();
        poller.tick();
        QCOMPARE(host_.take(), QStringList{"status"});
    }

    void status_track_key_change_takes_effect_at_next_tick() {
        const QString path = data_->paths().DATA_DIR + "/status_config.json";
        // The file object closes when the lambda ends, so the text is on disk before the next tick
        // reads it.
        auto write = [&](const QByteArray& text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        KeyPoller poller(&host_);
        // Ticks once with all keys up, so each call makes a new press even when the same key was
        // used just before. The result also includes anything fired by that release tick.
        auto press = [&](const QList<int>& vks) {
            keys_->release_all();
            poller.tick();
            keys_->hold(vks);
            poller.tick();
            return host_.take();
        };
        write(R"({"other": 1, "track_toggle_key": "f8"})");
        QCOMPARE(press({VK_F8}), QStringList{"status"});
        QCOMPARE(press({VK_CAPS}), QStringList{});
        // Same size, written right away: must not be hidden by a cache.
        write(R"({"other": 1, "track_toggle_key": "f9"})");
        QCOMPARE(press({VK_F9}), QStringList{"status"});
        QCOMPARE(press({VK_F8}), QStringList{});
        write(R"({"track_toggle_key": "ctrl+f8"})");
        QCOMPARE(press({VK_F8}), QStringList{});
        QCOMPARE(press({VK_CTRL, VK_F8}), QStringList{"status"});
        write(R"({"track_toggle_key": ""})");
        QCOMPARE(press({VK_CAPS}), QStringList{"status"});
        // Unreadable JSON gives the default key instead of an error, and so does the missing file
        // further down.
        write("{not json");
        QCOMPARE(get_status_track_toggle_key(), QString("CapsLock"));
        QCOMPARE(press({VK_CAPS}), QStringList{"status"});
        QFile::remove(path);
        QCOMPARE(press({VK_CAPS}), QStringList{"status"});
    }

    void toggle_conflict_resets_pause_key_and_saves() {
        set_buffs({"alt+j"});
        set_stored("hotkeys_toggle_key", "Alt+J");
        // Building the poller is enough to resolve the conflict; the differing spelling "alt+j"
        // does not hide it. The timer keeps the combination and the toggle gives way.
        KeyPoller poller(&host_);
        QCOMPARE(qs(CFG["hotkeys_toggle_key"].get<std::string>()), QString("Pause"));
        // The configuration is written in the background, so the file may be read only after
        // pending writes have finished.
        wait_for_cfg_writes();
        QFile saved(data_->paths().CFG_PATH);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const Json on_disk = Json::parse(saved.readAll().toStdString());
        QCOMPARE(qs(on_disk["hotkeys_toggle_key"].get<std::string>()), QString("Pause"));
        QCOMPARE(poller.toggle_binding()->vk, VK_PAUSE);
        // Alt+J now only starts its timer.
        keys_->hold({VK_ALT, VK_J});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{"spawn:Alt+J"});
    }

    void toggle_conflict_arising_later_is_resolved_by_rebuild() {
        set_stored("hotkeys_toggle_key", "F8");
        KeyPoller poller(&host_);
        QCOMPARE(poller.toggle_binding()->vk, VK_F8);
        set_buffs({"F8"});
        // Storing new records does not touch a live poller. The rebuild checks for conflicts again
        // and picks up both the reset toggle key and the new F8 timer.
        poller.rebuild();
        QCOMPARE(qs(CFG["hotkeys_toggle_key"].get<std::string>()), QString("Pause"));
        QCOMPARE(poller.toggle_binding()->vk, VK_PAUSE);
        keys_->hold({VK_F8});
        poller.tick();
        QCOMPARE(host_.take(), QStringList{"spawn:F8"});
    }

    void toggle_conflict_rule_data() {
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<QString>("after");
        QTest::newRow("same combination, other spelling") << "ctrl + Num+" << true << "Pause";
        QTest::newRow("different") << "F8" << false << "F8";
        QTest::newRow("empty is left alone") << "" << false << "";
    }
    void toggle_conflict_rule() {
        QFETCH(QString, toggle);
        QFETCH(bool, conflict);
        QFETCH(QString, after);
        set_buffs({"Ctrl+Num+", "J"});
        set_stored("hotkeys_toggle_key", ss(toggle));
        // Asked first, because ensure_no_toggle_conflict() rewrites the setting. That function
        // returns true when nothing had to change and false when it reset the key. No poller is
        // built here, since its constructor would already have resolved the conflict.
        QCOMPARE(has_toggle_conflict(toggle), conflict);
        QCOMPARE(ensure_no_toggle_conflict(), !conflict);
        QCOMPARE(qs(CFG["hotkeys_toggle_key"].get<std::string>()), after);
    }

  private:
    std::unique_ptr<TempDataDir> data_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<ScopedKeyDesktop> keys_;
    // Pollers keep a pointer to this member, so it has to outlive them; being locals of the tests,
    // they go first.
    RecordingHost host_;
};

// Sets up an application object without a GUI, which gives the timers and the QTRY checks their
// event loop. The moc include below is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestKeyPoller)
#include "test_key_poller.moc"
