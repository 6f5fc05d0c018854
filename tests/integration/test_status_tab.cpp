#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QtTest>

#include "config/config.h"
#include "integration/status_component_loader.h"
#include "integration/status_tab.h"
#include "platform/desktop.h"
#include "support/screenshots.h"
#include "support/temp_data_dir.h"
#include "support/stored_config.h"

using namespace velmora;
using velmora::testing::TempDataDir;

namespace {

// Just enough of a desktop for the component: a scriptable foreground window.
class ScriptedDesktop : public platform::Desktop {
  public:
    quint64 front = 0;
    QHash<quint64, QString> images;  // window -> process image name
    QList<QPair<quint64, quint64>> owners;

    QString name() const override { return "fake"; }
    bool can_track_foreground() const override { return true; }
    bool can_read_keys() const override { return false; }
    bool can_read_wheel() const override { return false; }
    bool can_style_windows() const override { return true; }
    bool has_compositor() override { return true; }
    platform::WindowId foreground_window() override { return front; }
    platform::WindowId root_window(platform::WindowId w) override { return w; }
    quint32 process_id(platform::WindowId w) override { return quint32(w); }
    QString class_name(platform::WindowId) override { return {}; }
    QString process_image_name(quint32 pid) override { return images.value(pid); }
    bool set_owner(platform::WindowId w, platform::WindowId o) override {
        owners.append({w, o});
        return true;
    }
    bool bring_to_front(platform::WindowId) override { return true; }
    bool set_click_through(platform::WindowId, bool) override { return true; }
    bool set_topmost(platform::WindowId) override { return true; }
    std::optional<platform::ScreenPoint> cursor_pos() override { return std::nullopt; }
    std::optional<platform::ScreenRect> client_rect_on_screen(platform::WindowId) override {
        return std::nullopt;
    }
    bool is_key_down(int) override { return false; }
    bool start_wheel_source(platform::WheelCallback) override { return false; }
    void stop_wheel_source() override {}
    bool is_elevated() override { return true; }
    bool relaunch_elevated(const QStringList&) override { return false; }
    void set_app_user_model_id(const QString&) override {}
};

void copy_tree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo& f : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copy_tree(f.absoluteFilePath(), QDir(to).filePath(f.fileName()));
        else
            QFile::copy(f.absoluteFilePath(), QDir(to).filePath(f.fileName()));
    }
}

QString built_resources() {
    return QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("resources");
}

void save_shot(QWidget& w, const QString& name) {
    w.resize(640, 560);
    w.grab().save(velmora::testing::screenshot_path(name));
}

}  // namespace

class StatusTabTest : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TempDataDir> data_;
    ScriptedDesktop* desktop_ = nullptr;
    std::unique_ptr<platform::Desktop> previous_desktop_;

  private slots:
    void initTestCase() {
        data_ = std::make_unique<TempDataDir>(true);
        const QString res = data_->paths().RES_BASE;
        copy_tree(QDir(built_resources()).filePath("plugins"), QDir(res).filePath("plugins"));
        copy_tree(QDir(built_resources()).filePath("templates"), QDir(res).filePath("templates"));
        copy_tree(QDir(built_resources()).filePath("templates_wt"),
                  QDir(res).filePath("templates_wt"));
        auto d = std::make_unique<ScriptedDesktop>();
        desktop_ = d.get();
        previous_desktop_ = platform::replace_desktop(std::move(d));
    }
    void cleanupTestCase() {
        platform::replace_desktop(std::move(previous_desktop_));
        data_.reset();
    }

    void loads_and_relays_calls() {
        StatusTab tab;
        QVERIFY2(tab.is_loaded(), qPrintable(tab.load_error()));
        QVERIFY(tab.findChild<QCheckBox*>("chk_show_view"));
        QCOMPARE(tab.component()->chk_show_view(), tab.findChild<QCheckBox*>("chk_show_view"));
        QVERIFY(!tab.component()->window()->isVisible());

        QVariantMap s = tab.get_live_snapshot();
        QCOMPARE(s.value("hwnd").toULongLong(), 0ull);
        QCOMPARE(s.value("chat_mode").toBool(), false);
        QCOMPARE(s.value("tracking_enabled").toBool(), true);
        QCOMPARE(s.value("identity_ready").toBool(), false);
        QCOMPARE(s.value("hp").toString(), QString("-"));

        // Chat state flips on each Enter while chat mode is enabled.
        tab.set_chat_mode_enabled(true);
        tab.notify_chat_enter_pressed();
        QCOMPARE(tab.get_live_snapshot().value("chat_mode").toBool(), true);
        tab.notify_chat_enter_pressed();
        QCOMPARE(tab.get_live_snapshot().value("chat_mode").toBool(), false);
        tab.notify_chat_enter_pressed();
        tab.set_chat_mode_enabled(false);
        QCOMPARE(tab.get_live_snapshot().value("chat_mode").toBool(), false);
        tab.notify_chat_enter_pressed();
        QCOMPARE(tab.get_live_snapshot().value("chat_mode").toBool(), false);

        tab.set_global_paused(true);
        QCOMPARE(tab.get_live_snapshot().value("paused").toBool(), true);

        // The status-track key fixes the game window in front, and releases it.
        desktop_->images = {{42, "ragexe.exe"}, {7, "notepad.exe"}};
        desktop_->front = 7;
        tab.toggle_fixed_target_from_foreground();
        QCOMPARE(tab.get_live_snapshot().value("hwnd").toULongLong(), 0ull);
        desktop_->front = 42;
        QCOMPARE(tab.get_live_snapshot().value("hwnd").toULongLong(), 42ull);
        tab.toggle_fixed_target_from_foreground();
        desktop_->front = 7;
        QCOMPARE(tab.get_live_snapshot().value("hwnd").toULongLong(), 42ull);
        tab.toggle_fixed_target_from_foreground();
        QCOMPARE(tab.get_live_snapshot().value("hwnd").toULongLong(), 0ull);

        // The digit images were read from the resource folder and handed back.
        bool templates_shown = false;
        for (QLabel* l : tab.findChildren<QLabel*>())
            templates_shown |=
                l->text().contains(QString::fromUtf8("숫자 이미지: 20개 · 무게 이미지: 22개"));
        QVERIFY(templates_shown);
        save_shot(tab, "status_tab.png");
    }

    void view_follows_the_box_and_minimise() {
        StatusTab tab;
        QVERIFY(tab.is_loaded());
        tab.set_external_owner_hwnd(0x77);
        QCOMPARE(tab.external_owner_hwnd(), 0x77ull);
        StatusView* view = tab.component()->view();
        QCheckBox* box = tab.component()->chk_show_view();
        box->setChecked(false);
        QVERIFY(!view->is_visible());
        desktop_->owners.clear();
        box->setChecked(true);
        QVERIFY(view->is_visible());
        QVERIFY(tab.view_handle() != 0);
        QVERIFY(desktop_->owners.contains({tab.view_handle(), 0x77ull}));

        tab.hide_view_for_minimize();
        QVERIFY(!view->is_visible());
        tab.component()->apply_view_visibility();  // suspended: stays hidden
        QVERIFY(!view->is_visible());
        tab.restore_view_after_minimize();
        QVERIFY(view->is_visible());
        QTest::qWait(0);

        tab.hide_view_for_minimize();
        box->blockSignals(true);
        box->setChecked(false);
        box->blockSignals(false);
        tab.restore_view_after_minimize();
        QVERIFY(!view->is_visible());
    }

    void track_key_is_saved_in_the_component_file() {
        const QString file = QDir(data_->paths().DATA_DIR).filePath("status_config.json");
        {
            StatusTab tab;
            auto* key = tab.findChild<QLineEdit*>("track_toggle_key");
            QVERIFY(key);
            QCOMPARE(key->text(), QString("CapsLock"));
            key->setText("F8");
            tab.shutdown();
            QVERIFY(!tab.component()->view()->is_visible());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(o.value("track_toggle_key").toString(), QString("F8"));
        StatusTab again;
        QCOMPARE(again.findChild<QLineEdit*>("track_toggle_key")->text(), QString("F8"));
        again.findChild<QLineEdit*>("track_toggle_key")->setText("  ");
        again.shutdown();
        QCOMPARE(again.findChild<QLineEdit*>("track_toggle_key")->text(), QString("CapsLock"));
    }

    // The player's own digit images in the data folder win; a broken set is
    // reported and the shipped one used, without a crash.
    void tab_reports_where_digit_images_come_from() {
        const QString data = data_->paths().DATA_DIR;
        const QString shipped = QDir(data_->paths().RES_BASE).filePath("templates");
        copy_tree(QDir(shipped).filePath("2k"), QDir(data).filePath("templates/2k"));
        QDir().mkpath(QDir(data).filePath("templates_wt/4k"));
        QFile broken(QDir(data).filePath("templates_wt/4k/slash.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("garbage");
        broken.close();

        StatusTab tab;
        QVERIFY(tab.is_loaded());
        auto* label = tab.findChild<QLabel*>("templates_label");
        QVERIFY(label);
        const QString text = label->text();
        QVERIFY2(text.contains(QString::fromUtf8("숫자 2k: 10개 — 데이터 폴더 ") +
                               QDir::toNativeSeparators(QDir(data).filePath("templates/2k"))),
                 qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf8("숫자 4k: 10개 — 기본")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf8("무게 4k: 11개 — 기본")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf8("읽기 실패(0.png, 1.png, 2.png")), qPrintable(text));
        save_shot(tab, "status_tab_templates.png");
        QDir(QDir(data).filePath("templates")).removeRecursively();
        QDir(QDir(data).filePath("templates_wt")).removeRecursively();
    }

    void missing_or_broken_component_data() {
        QTest::addColumn<QByteArray>("content");  // empty = no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("broken") << QByteArray("this is not a library");
    }
    void missing_or_broken_component() {
        QFETCH(QByteArray, content);
        TempDataDir d(true);
        set_stored("chat_mode_enabled", false);
        QString path = QDir(d.paths().RES_BASE).filePath("plugins/status_embed");
        if (!content.isEmpty()) {
#ifdef Q_OS_WIN
            path += ".dll";
#else
            path += ".so";
#endif
            d.write_file(QDir(d.root()).relativeFilePath(path), content);
        }
        StatusTab tab(nullptr, path);
        QVERIFY(!tab.is_loaded());
        QVERIFY(!tab.load_error().isEmpty());
        auto* label = tab.findChild<QLabel*>("status_load_error");
        QVERIFY(label);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->text(), QString::fromUtf8("상태창 탭 로드 실패\n") + tab.load_error());
        QCOMPARE(tab.layout()->contentsMargins(), QMargins(16, 16, 16, 16));

        // Every call is a no-op; the snapshot is the fallback.
        tab.set_external_owner_hwnd(5);
        tab.set_global_paused(true);
        tab.set_chat_mode_enabled(true);
        tab.notify_chat_enter_pressed();
        tab.toggle_fixed_target_from_foreground();
        tab.hide_view_for_minimize();
        tab.restore_view_after_minimize();
        tab.shutdown();
        QCOMPARE(tab.external_owner_hwnd(), 0ull);
        QCOMPARE(tab.view_handle(), 0ull);
        QVERIFY(!tab.try_live_snapshot());  // "cannot ask", not "no readout"
        const QVariantMap s = tab.get_live_snapshot();
        QCOMPARE(s, StatusTab::fallback_snapshot());
        QCOMPARE(s.value("hwnd").toInt(), 0);
        QCOMPARE(s.value("paused").toBool(), false);
        QCOMPARE(s.value("chat_mode").toBool(), false);
        QCOMPARE(s.value("chat_mode_enabled").toBool(), false);
        for (const char* k : {"hp", "sp", "ap", "lv", "wt", "zeny"})
            QCOMPARE(s.value(k).toString(), QString("-"));
        erase_stored("chat_mode_enabled");
        QCOMPARE(StatusTab::fallback_snapshot().value("chat_mode_enabled").toBool(), true);
        set_stored("chat_mode_enabled", 0);  // read like every other reader reads it
        QCOMPARE(StatusTab::fallback_snapshot().value("chat_mode_enabled").toBool(), false);
        if (!content.isEmpty()) save_shot(tab, "status_tab_failed.png");
    }
};

QTEST_MAIN(StatusTabTest)
#include "test_status_tab.moc"
