#include "audio/player_sound_backend.h"
#include "audio/sound_select_dialog.h"
#include "config/config.h"
#include "fake_speech_server.h"
#include "speech_outage.h"
#include "support/fake_sound_backend.h"
#include "support/screenshots.h"
#include "support/stored_config.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;

namespace {

const QString SUNHI = QStringLiteral("tts:ko-KR-SunHiNeural");
const QString INJOON = QStringLiteral("tts:ko-KR-InJoonNeural");
// Odd but valid names: spaces, Korean, several dots, upper-case extensions.
const QStringList FILES = {"a tts beep.wav", "Bell.WAV", "벨 소리.mp3", "x.y.z.ogg", "chime.Ogg"};

QStringList values(SoundSelectDialog& d) {
    auto* list = d.findChild<QListWidget*>("sound_list");
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->data(Qt::UserRole).toString();
    return out;
}

QPushButton* button(SoundSelectDialog& d, const QString& text) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

class TestSoundSelectDialog : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        tmp_ = std::make_unique<TempDataDir>();
        for (const QString& f : FILES) tmp_->write_file("base/sounds/" + f, "RIFF");
        tmp_->write_file("base/sounds/notes.txt", "not a sound");
        tmp_->write_file("base/sounds/wav", "no extension");
    }
    void cleanup() { tmp_.reset(); }

    void lists_voices_then_files() {
        SoundSelectDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("사운드 선택"));
        QCOMPARE(values(d), QStringList({SUNHI, INJOON, "a tts beep.wav", "Bell.WAV", "chime.Ogg",
                                         "x.y.z.ogg", "벨 소리.mp3"}));
        auto* list = d.findChild<QListWidget*>("sound_list");
        QCOMPARE(list->item(0)->text(), QStringLiteral("TTS - SunHi"));
        QCOMPARE(list->item(0)->toolTip(), SUNHI);
        QCOMPARE(list->item(3)->toolTip(), QStringLiteral("Bell.WAV"));
        QCOMPARE(d.findChild<QLabel*>("sound_info")->text(),
                 "SOUND: " + tmp_->paths().SOUND_DIR + "\nTTS: 사용 가능");
    }

    void search_filters_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("tts lists both voices")
            << "tts" << QStringList({SUNHI, INJOON, "a tts beep.wav"});
        QTest::newRow("voice name") << " SunHi " << QStringList({SUNHI});
        QTest::newRow("extension") << "WAV" << QStringList({"a tts beep.wav", "Bell.WAV"});
        QTest::newRow("korean") << "벨" << QStringList({"벨 소리.mp3"});
        QTest::newRow("dots") << "y.z" << QStringList({"x.y.z.ogg"});
        QTest::newRow("nothing") << "없음" << QStringList();
    }
    void search_filters() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, listed);
        SoundSelectDialog d;
        d.findChild<QLineEdit*>("sound_search")->setText(keyword);
        QCOMPARE(values(d), listed);
    }

    void selection_rules_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("selected");
        QTest::newRow("plain name") << "Bell.WAV"
                                    << ""
                                    << "Bell.WAV";
        QTest::newRow("trimmed") << "  x.y.z.ogg "
                                 << ""
                                 << "x.y.z.ogg";
        QTest::newRow("absolute path") << "/somewhere/else/Bell.WAV"
                                       << ""
                                       << "Bell.WAV";
        QTest::newRow("windows path") << "C:\\Game\\sounds\\벨 소리.mp3"
                                      << ""
                                      << "벨 소리.mp3";
        QTest::newRow("voice") << INJOON << "" << INJOON;
        QTest::newRow("silent takes the first") << ""
                                                << "" << SUNHI;
        QTest::newRow("unknown file takes the first") << "gone.wav"
                                                      << "" << SUNHI;
        QTest::newRow("search hides the choice") << "Bell.WAV"
                                                 << "ogg"
                                                 << "chime.Ogg";
        QTest::newRow("search keeps the choice") << "x.y.z.ogg"
                                                 << "ogg"
                                                 << "x.y.z.ogg";
        QTest::newRow("search lists nothing") << "Bell.WAV"
                                              << "없음"
                                              << "Bell.WAV";
    }
    void selection_rules() {
        QFETCH(QString, initial);
        QFETCH(QString, keyword);
        QFETCH(QString, selected);
        SoundSelectDialog d(nullptr, "클릭타이머 사운드 선택", initial, 40);
        QCOMPARE(d.windowTitle(), QStringLiteral("클릭타이머 사운드 선택"));
        if (!keyword.isEmpty()) d.findChild<QLineEdit*>("sound_search")->setText(keyword);
        QCOMPARE(d.selected_sound(), selected);
        button(d, "적용")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.selected_sound(), selected);
        QCOMPARE(d.selected_vol(), 40);
    }

    void clicking_an_item_takes_its_value() {
        SoundSelectDialog d(nullptr, "사운드 선택", "Bell.WAV");
        auto* list = d.findChild<QListWidget*>("sound_list");
        list->setCurrentRow(6);
        QCOMPARE(d.selected_sound(), QStringLiteral("벨 소리.mp3"));
        emit list->itemDoubleClicked(list->item(6));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void volume_pair_follows_without_echo() {
        SoundSelectDialog zero(nullptr, "사운드 선택", "", 0);
        QCOMPARE(zero.selected_vol(), 100);
        QCOMPARE(zero.findChild<QSpinBox*>("sound_volume_spin")->value(), 100);
        QCOMPARE(zero.findChild<QSlider*>("sound_volume_slider")->value(), 100);

        SoundSelectDialog d(nullptr, "사운드 선택", "Bell.WAV", 35);
        auto* slider = d.findChild<QSlider*>("sound_volume_slider");
        auto* spin = d.findChild<QSpinBox*>("sound_volume_spin");
        QCOMPARE(spin->value(), 35);
        QCOMPARE(spin->width(), 72);
        int slider_changes = 0, spin_changes = 0;
        connect(slider, &QSlider::valueChanged, [&] { ++slider_changes; });
        connect(spin, &QSpinBox::valueChanged, [&] { ++spin_changes; });
        slider->setValue(70);
        QCOMPARE(spin->value(), 70);
        spin->setValue(20);
        QCOMPARE(slider->value(), 20);
        QCOMPARE(slider_changes, 1);
        QCOMPARE(spin_changes, 1);
        QCOMPARE(d.selected_vol(), 35);  // taken only when accepted
        button(d, "무음")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.selected_sound(), QString());
        QCOMPARE(d.selected_vol(), 20);
    }

    void previews_play_under_the_dialog_tag_and_stop() {
        FakeSoundBackend sound;
        SoundSelectDialog d(nullptr, "사운드 선택", "Bell.WAV", 60);
        const QString tag = d.preview_tag();
        QVERIFY(tag.startsWith("sounddlg:"));
        button(d, "미리듣기")->click();
        QCOMPARE(sound.plays.size(), 1);
        QCOMPARE(sound.plays[0].value, QStringLiteral("Bell.WAV"));
        QCOMPARE(sound.plays[0].vol, 60);
        QCOMPARE(sound.plays[0].tag, tag);

        // A second preview stops the first before it starts.
        d.findChild<QListWidget*>("sound_list")->setCurrentRow(2);
        d.findChild<QSpinBox*>("sound_volume_spin")->setValue(25);
        sound.stops.clear();
        button(d, "미리듣기")->click();
        QCOMPARE(sound.stops, QStringList({tag}));
        QCOMPARE(sound.plays.size(), 2);
        QCOMPARE(sound.plays[1].value, QStringLiteral("a tts beep.wav"));
        QCOMPARE(sound.plays[1].vol, 25);

        sound.stops.clear();
        button(d, "정지")->click();
        QCOMPARE(sound.stops, QStringList({tag}));

        // A voice speaks its own preview sentence.
        d.findChild<QListWidget*>("sound_list")->setCurrentRow(0);
        button(d, "미리듣기")->click();
        QCOMPARE(sound.plays.last().value, SUNHI);
        QCOMPARE(sound.plays.last().text, QStringLiteral("TTS - SunHi 음성 미리듣기입니다."));
        QCOMPARE(sound.plays.last().tag, tag);
    }

    void closing_stops_the_preview_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("cancel") << "취소" << int(QDialog::Rejected);
        QTest::newRow("escape") << "escape" << int(QDialog::Rejected);
        QTest::newRow("window close") << "close" << int(QDialog::Rejected);
        QTest::newRow("apply") << "적용" << int(QDialog::Accepted);
        QTest::newRow("silence") << "무음" << int(QDialog::Accepted);
        QTest::newRow("double-click") << "double-click" << int(QDialog::Accepted);
    }
    void closing_stops_the_preview() {
        QFETCH(QString, how);
        QFETCH(int, result);
        FakeSoundBackend sound;
        SoundSelectDialog d(nullptr, "사운드 선택", "chime.Ogg");
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        button(d, "미리듣기")->click();
        QCOMPARE(sound.plays.size(), 1);
        sound.stops.clear();
        if (how == "escape")
            QTest::keyClick(&d, Qt::Key_Escape);
        else if (how == "close")
            d.close();
        else if (how == "double-click")
            emit d.findChild<QListWidget*>("sound_list")->itemDoubleClicked(
                d.findChild<QListWidget*>("sound_list")->currentItem());
        else
            button(d, how)->click();
        QCOMPARE(sound.stops, QStringList({d.preview_tag()}));
        QCOMPARE(d.result(), result);
        QVERIFY(!d.isVisible());
    }

    void preview_explains_what_cannot_play_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("files_play");
        QTest::addColumn<QString>("message");
        QTest::newRow("no sound player") << "Bell.WAV"
                                         << "" << false << "사운드 기능을 사용할 수 없습니다.";
    }
    void preview_explains_what_cannot_play() {
        QFETCH(QString, initial);
        QFETCH(QString, keyword);
        QFETCH(bool, files_play);
        QFETCH(QString, message);
        FakeSoundBackend sound;
        sound.files_play = files_play;
        SoundSelectDialog d(nullptr, "사운드 선택", initial);
        if (!keyword.isEmpty()) d.findChild<QLineEdit*>("sound_search")->setText(keyword);
        QString title, text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        button(d, "미리듣기")->click();
        QCOMPARE(title, QStringLiteral("미리듣기"));
        QCOMPARE(text, message);
        QVERIFY(sound.plays.isEmpty());
    }

    void missing_sounds_folder_lists_only_voices() {
        QVERIFY(QDir(tmp_->paths().SOUND_DIR).removeRecursively());
        SoundSelectDialog d(nullptr, "사운드 선택", "Bell.WAV");
        QCOMPARE(values(d), QStringList({SUNHI, INJOON}));
        QCOMPARE(d.selected_sound(), SUNHI);
    }

    // The dialog over the sounds that ship with the program (looked at by hand).
    void screenshot_with_shipped_sounds() {
        const QDir shipped(QStringLiteral(VELMORA_SOURCE_DIR "/resources/sounds"));
        const QStringList names = shipped.entryList({"*.wav"}, QDir::Files);
        QVERIFY(names.size() >= 6);
        QVERIFY(QDir(tmp_->paths().SOUND_DIR).removeRecursively());
        QDir().mkpath(tmp_->paths().SOUND_DIR);
        for (const QString& n : names)
            QVERIFY(QFile::copy(shipped.filePath(n), QDir(tmp_->paths().SOUND_DIR).filePath(n)));
        SoundSelectDialog d(nullptr, "단축키타이머 사운드 선택", "bell.wav", 80);
        QCOMPARE(values(d).size(), 2 + names.size());
        QCOMPARE(d.selected_sound(), QStringLiteral("bell.wav"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(screenshot_path("sound_select_dialog.png")));
    }

    // The voice line reports the outage once a request failed, and "사용 가능"
    // again once one is spoken; an open dialog follows without a rebuild.
    void voice_line_tells_when_the_voice_cannot_be_reached() {
        PlayerSoundBackend backend;
        SoundBackend* previous = set_sound_backend(&backend);
        RefusingPort port;
        QVERIFY(port.ok());
        set_stored("tts_service", {{"url", ss(port.url())}});
        SoundSelectDialog d(nullptr, "단축키타이머 사운드 선택", SUNHI, 80);
        auto* line = d.findChild<QLabel*>("sound_info");
        const QString sound_line = "SOUND: " + tmp_->paths().SOUND_DIR + "\n";
        QCOMPARE(line->text(), sound_line + "TTS: 사용 가능");

        button(d, "미리듣기")->click();
        QTRY_COMPARE_WITH_TIMEOUT(line->text(),
                                  sound_line + "TTS: 음성 서비스에 연결할 수 없습니다.", 15000);
        // A dialog opened meanwhile starts with the same line.
        QCOMPARE(SoundSelectDialog().findChild<QLabel*>("sound_info")->text(), line->text());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(screenshot_path("sound_select_dialog_voice_unreachable.png")));

        FakeSpeechServer server;
        server.audio = QByteArray(600, 'a');
        QVERIFY(server.listen());
        set_stored("tts_service", {{"url", ss(server.url())}});
        button(d, "미리듣기")->click();
        QTRY_COMPARE_WITH_TIMEOUT(line->text(), sound_line + "TTS: 사용 가능", 15000);

        erase_stored("tts_service");
        set_sound_backend(previous);
    }

  private:
    std::unique_ptr<TempDataDir> tmp_;
};

QTEST_MAIN(TestSoundSelectDialog)
#include "test_sound_select_dialog.moc"
