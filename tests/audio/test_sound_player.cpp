/*
 * Checks sound playback with real media players and tones made by sox: which sounds a tag stops,
 * how loud each one is, how lengths are learnt and when a player is released. Each test has its
 * own temporary data folder and puts the sounds it needs there. Many checks look into _active,
 * which holds an entry for each sound in play. Decoding and deferred deletion need the event loop,
 * so their results are polled with QTRY checks. Some tests build a SoundPlayer directly; others go
 * through the global SFX.
 */
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QtTest>

#include "audio/master_volume.h"
#include "audio/player_sound_backend.h"
#include "audio/sound_api.h"
#include "audio/sound_player.h"
#include "config/config.h"
#include "sound_fixtures.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;
using velmora::testing::make_tone;
using velmora::testing::TempDataDir;

class SoundPlayerTest : public QObject {
    Q_OBJECT
  private:
    QString sound(const TempDataDir& d, const QString& name) const {
        return QDir(d.paths().SOUND_DIR).filePath(name);
    }

  private slots:
    void initTestCase() {
        QVERIFY2(MULTIMEDIA_OK, "this build has no Qt Multimedia");
        // Without an output device a player may fail before it learns a length.
        QVERIFY2(!QMediaDevices::audioOutputs().isEmpty(),
                 "no sound output: run it through ctest or scripts/audio-session.sh");
    }

    void tags_stop_together_and_only_their_own() {
        TempDataDir d;
        // Far longer than the test can take on a loaded machine: a sound that
        // ended by itself would change the counts below.
        QVERIFY(make_tone(sound(d, "a.wav"), 120));
        QVERIFY(make_tone(sound(d, "b.mp3"), 120));
        SoundPlayer p;
        p.play("a.wav", 100, "buff:1");
        p.play("b.mp3", 100, "buff:1");
        p.play("a.wav", 100, "buff:2");
        // Spaces around the name are ignored, and an empty tag is allowed.
        p.play("  b.mp3 ", 100, "");
        QCOMPARE(p._active.size(), 4);
        // A QPointer turns null when its object is deleted, which is how the end of this test sees
        // the release.
        QPointer<QMediaPlayer> first = p._active[0].player;
        QTRY_COMPARE(first->playbackState(), QMediaPlayer::PlayingState);

        // An empty tag must stop nothing, not even the fourth sound, whose own tag is empty.
        p.stop_tag("");
        QCOMPARE(p._active.size(), 4);
        p.stop_tag("buff:1");
        QCOMPARE(p._active.size(), 2);
        // The remaining entries keep their order, so index 0 is now the third sound played.
        QCOMPARE(p._active[0].tag, QString("buff:2"));
        QCOMPARE(p._active[1].tag, QString(""));
        QTRY_COMPARE(p._active[0].player->playbackState(), QMediaPlayer::PlayingState);
        QTRY_VERIFY(first.isNull());  // released with deferred deletion
    }

    void output_volume_is_master_times_volume() {
        TempDataDir d;
        QVERIFY(make_tone(sound(d, "a.wav"), 0.3));
        struct Case {
            int master;
            int vol;
            double expected;
        };
        // The volume is clamped to 0..100 before the product is taken: 50 and 150 give 0.5 * 1.0 =
        // 0.5, not 0.75, and -5 counts as 0.
        const Case cases[] = {
            {50, 50, 0.25}, {50, 150, 0.5}, {50, -5, 0.0}, {100, 100, 1.0}, {0, 100, 0.0}};
        for (const Case& c : cases) {
            SoundPlayer p;
            p.set_volume(c.master);
            p.play("a.wav", c.vol, "t");
            QCOMPARE(p._active.size(), 1);
            QVERIFY2(qAbs(p._active[0].output->volume() - c.expected) < 1e-4,
                     qPrintable(QString("%1/%2").arg(c.master).arg(c.vol)));
        }
    }

    void master_volume_changes_only_later_sounds() {
        TempDataDir d;
        QVERIFY(make_tone(sound(d, "a.wav"), 3));
        // Stored before the player is built, because the player takes its master volume on
        // construction.
        set_stored("volume", 60);
        SoundPlayer p;
        QCOMPARE(p.master, 60);
        p.play("a.wav", 50, "x");
        QCOMPARE(p._active[0].output->volume(), 0.3f);
        p.set_volume(-20);
        QCOMPARE(p.master, 0);
        p.set_volume(40);
        p.play("a.wav", 100, "x");
        // The first sound keeps 0.6 * 0.5 = 0.3 although the master is now 40; only the new one
        // gets 0.4.
        QCOMPARE(p._active[0].output->volume(), 0.3f);
        QCOMPARE(p._active[1].output->volume(), 0.4f);
    }

    // A stored volume out of range, huge or not a number is clamped where the
    // player reads it, so it can neither overflow into silence nor go past 100.
    void stored_volume_is_clamped_when_read() {
        TempDataDir d;
        QVERIFY(make_tone(sound(d, "a.wav"), 3));
        // 4294967296 is 2^32, which would become 0 if cut to 32 bits, so clamping must come before
        // the conversion to int. Text falls back to 100.
        const std::pair<Json, int> cases[] = {{Json(150), 100},
                                              {Json(-40), 0},
                                              {Json(1e300), 100},
                                              {Json(-1e300), 0},
                                              {Json(4294967296.0), 100},
                                              {Json("loud"), 100},
                                              {Json(70), 70}};
        for (const auto& [stored, expected] : cases) {
            set_stored("volume", stored);
            SoundPlayer p;
            QCOMPARE(p.master, expected);
            p.play("a.wav", 100, "x");
            QCOMPARE(p._active.size(), 1);
            QVERIFY2(qAbs(p._active[0].output->volume() - expected / 100.0) < 1e-4,
                     qPrintable(QString::fromStdString(stored.dump())));
        }
    }

    // Nothing stops an end sound by its tag: a file that cannot be decoded
    // must give its player back by itself, as one that ends does.
    void undecodable_file_releases_its_player() {
        TempDataDir d;
        const QString broken = sound(d, "broken.mp3");
        QDir().mkpath(QFileInfo(broken).absolutePath());
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file exists but holds no valid MP3 data. A missing file would not do, since it never
        // gets a player.
        f.write(QByteArray(4096, '\x5a'));
        f.close();
        SoundPlayer p;
        p.play("broken.mp3", 100, "dynamic_end:1");
        // play() can't know yet that the file is bad, so the entry is there at first and must go
        // once the player reports the failure.
        QCOMPARE(p._active.size(), 1);
        QPointer<QMediaPlayer> player = p._active[0].player;
        QTRY_COMPARE_WITH_TIMEOUT(p._active.size(), 0, 20000);
        QTRY_VERIFY(player.isNull());
    }

    void master_volume_reading() {
        TempDataDir d;
        // Fractions are cut, not rounded: 55.7 gives 55. true counts as unusable and gives the
        // default 100, not 1.
        const std::pair<Json, int> cases[] = {
            {Json(40), 40},       {Json(-3), 0},     {Json(250), 100}, {Json("x"), 100},
            {Json(nullptr), 100}, {Json(true), 100}, {Json(55.7), 55},
            {Json("30"), 30}};  // numeric text, as the load reads it
        for (const auto& [stored, expected] : cases) {
            set_stored("volume", stored);
            QCOMPARE(get_master_volume(), expected);
        }
        erase_stored("volume");
        QCOMPARE(get_master_volume(), 100);
    }

    void played_length_is_learnt_and_released_at_end() {
        TempDataDir d;
        QVERIFY(make_tone(sound(d, "short.mp3"), 0.6));
        SoundSystem system;
        QVERIFY(SFX);
        // The length isn't known on the first play, so the fallback of 1000 ms comes back.
        QCOMPARE(play_selected_sound("short.mp3", 100, "t"), 1000);
        QCOMPARE(SFX->_active.size(), 1);
        // The cache key is the resolved path, so the name with spaces around it below finds the
        // same entry.
        QTRY_VERIFY_WITH_TIMEOUT(SFX->_dur_cache_ms.contains(SoundPlayer::resolve("short.mp3")), 15000);
        const int length = play_selected_sound(" short.mp3 ", 100, "t");
        // The tone lasts 600 ms; the range leaves room for the padding that MP3 encoding adds.
        QVERIFY2(length >= 550 && length <= 750, qPrintable(QString::number(length)));
        QCOMPARE(sound_duration_ms("short.mp3"), length);
        // Each player is dropped when its media ends.
        QTRY_COMPARE_WITH_TIMEOUT(SFX->_active.size(), 0, 10000);
    }

    void missing_or_empty_values_play_nothing() {
        TempDataDir d;
        SoundSystem system;
        // A name without a file still reports the 1000 ms fallback, while a blank one reports 0;
        // neither starts a player.
        QCOMPARE(play_selected_sound("nope.wav", 100, "t"), 1000);
        QCOMPARE(play_selected_sound("   ", 100, "t"), 0);
        QCOMPARE(SFX->_active.size(), 0);
        QCOMPARE(sound_duration_ms(""), 1000);
    }

    void without_player_files_are_silent() {
        TempDataDir d;
        QVERIFY(make_tone(sound(d, "a.wav"), 0.2));
        // Installs the backend without a SoundSystem and clears SFX, so it has to cope with no
        // player at all. Both globals are put back at the end, as later tests share them.
        PlayerSoundBackend backend;
        SoundBackend* previous = set_sound_backend(&backend);
        SoundPlayer* saved = SFX;
        SFX = nullptr;
        QCOMPARE(play_selected_sound("a.wav"), 0);
        stop_sound_tag("t");  // harmless
        SFX = saved;
        set_sound_backend(previous);
    }

    void absolute_and_backslash_paths_resolve() {
        TempDataDir d;
        QVERIFY(make_tone(sound(d, "sub/c.wav"), 0.2));
        SoundPlayer p;
        p.play("sub\\c.wav", 100, "a");
        p.play(sound(d, "sub/c.wav"), 100, "a");
        // A name that doesn't resolve adds no entry, so 2 proves that both the backslash form and
        // the absolute path found the file.
        QCOMPARE(p._active.size(), 2);
    }
};

QTEST_MAIN(SoundPlayerTest)
#include "test_sound_player.moc"
