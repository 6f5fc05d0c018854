// The settings window's "업데이트" button runs a check that reports its outcome.
#include "../overlay/overlay_test_fixture.h"
#include "support/stored_config.h"
#include "local_http_server.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

class UpdateButtonTest : public QObject {
    Q_OBJECT
private slots:
    void button_check_reports_the_latest_version();
};

void UpdateButtonTest::button_check_reports_the_latest_version() {
    OverlayFixture f;
    LocalHttpServer server;
    server.answer("/update/version.txt", "2.2.0");
    set_stored("update_base_urls", Json::array({ss(server.base_url())}));
    set_stored("update_base_url", ss(server.base_url()));
    f.start();
    SettingsWindow* w = settings_window_of(*f.overlay);
    w->show();
    // The box is modal: read and close it from inside its own event loop.
    QString title, text;
    QWidget* box_parent = nullptr;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                title = box->windowTitle();
                text = box->text();
                box_parent = box->parentWidget();
                box->accept();
            }
    });
    closer.start(50);
    w->btn_update->click();
    QTRY_COMPARE_WITH_TIMEOUT(text, QStringLiteral("이미 최신 버전입니다."), 20000);
    QCOMPARE(title, QStringLiteral("업데이트"));
    QCOMPARE(box_parent, static_cast<QWidget*>(w));
    QCOMPARE(server.requests, QStringList{"/update/version.txt"});
}

QTEST_MAIN(UpdateButtonTest)
#include "update_button_test.moc"
