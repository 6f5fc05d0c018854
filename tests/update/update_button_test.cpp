// The settings window's "업데이트" button runs a check that reports its outcome.
#include "../overlay/overlay_test_fixture.h"
#include "support/screenshots.h"
#include "support/stored_config.h"
#include "local_http_server.h"
#include "zip_builder.h"

#include "update/auto_updater.h"
#include "update/signature_check.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {
// What the button showed: the box is modal, so it is read and closed from
// inside its own event loop.
struct ShownBox {
    QString title, text;
    QWidget* parent = nullptr;
    QStringList requests_when_shown;
    bool seen = false;
};

ShownBox press_update(SettingsWindow* w, const LocalHttpServer& server) {
    ShownBox shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                shown.title = box->windowTitle();
                shown.text = box->text();
                shown.parent = box->parentWidget();
                shown.requests_when_shown = server.requests;
                const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
                box->grab().save(screenshot_path(QStringLiteral("update_button_%1.png")
                                                     .arg(tag.isEmpty() ? QStringLiteral("latest") : tag)));
                box->accept();
            }
    });
    closer.start(50);
    w->btn_update->click();
    shown.seen = QTest::qWaitFor([&] { return !shown.text.isEmpty(); }, 20000);
    return shown;
}

// The trusted key for one test; this build may have none.
struct PublisherKey {
    const QByteArray saved = publisher_public_key();
    explicit PublisherKey(const QByteArray& key) { set_publisher_public_key(key); }
    ~PublisherKey() { set_publisher_public_key(saved); }
};
}  // namespace

class UpdateButtonTest : public QObject {
    Q_OBJECT
private slots:
    void button_check_reports_the_latest_version();
    void copy_that_cannot_update_itself_says_why_at_once_data();
    void copy_that_cannot_update_itself_says_why_at_once();
};

void UpdateButtonTest::button_check_reports_the_latest_version() {
    PublisherKey key(TestKeys().public_key);
    OverlayFixture f;
    LocalHttpServer server;
    server.answer("/update/version.txt", "2.2.0");
    set_stored("update_base_urls", Json::array({ss(server.base_url())}));
    set_stored("update_base_url", ss(server.base_url()));
    f.start();
    SettingsWindow* w = settings_window_of(*f.overlay);
    w->show();
    const ShownBox box = press_update(w, server);
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("이미 최신 버전입니다."));
    QCOMPARE(box.title, QStringLiteral("업데이트"));
    QCOMPARE(box.parent, static_cast<QWidget*>(w));
    QCOMPARE(server.requests, QStringList{"/update/version.txt"});
}

void UpdateButtonTest::copy_that_cannot_update_itself_says_why_at_once_data() {
    QTest::addColumn<bool>("keyless");
    QTest::addColumn<QString>("text");
    QTest::newRow("build without a key")
        << true << "이 빌드는 자동 업데이트를 지원하지 않습니다.\n새 버전은 받은 곳에서 다시 받아 설치하세요.";
    QTest::newRow("installed by a package manager")
        << false << "패키지 관리자로 설치된 프로그램입니다.\n패키지 관리자로 업데이트하세요.";
}

// A newer version waits on the server, yet the button asks for nothing: the
// copy could not install it anyway.
void UpdateButtonTest::copy_that_cannot_update_itself_says_why_at_once() {
    QFETCH(bool, keyless);
    QFETCH(QString, text);
    PublisherKey key(keyless ? QByteArray() : TestKeys().public_key);
    OverlayFixture f;
    if (!keyless) {
        QFile marker(QDir(f.dir.paths().BASE).filePath("package-managed"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    LocalHttpServer server;
    server.answer("/update/version.txt", "2.4.0");
    set_stored("update_base_urls", Json::array({ss(server.base_url())}));
    set_stored("update_base_url", ss(server.base_url()));
    f.start();
    SettingsWindow* w = settings_window_of(*f.overlay);
    w->show();
    const ShownBox box = press_update(w, server);
    QVERIFY(box.seen);
    QCOMPARE(box.text, text);
    QCOMPARE(box.title, QStringLiteral("업데이트"));
    QCOMPARE(box.parent, static_cast<QWidget*>(w));
    QCOMPARE(box.requests_when_shown, QStringList());
    // The check is over (its updater is gone) and it never asked.
    QTRY_VERIFY_WITH_TIMEOUT(w->findChildren<AutoUpdater*>().isEmpty(), 20000);
    QCOMPARE(server.requests, QStringList());
}

QTEST_MAIN(UpdateButtonTest)
#include "update_button_test.moc"
