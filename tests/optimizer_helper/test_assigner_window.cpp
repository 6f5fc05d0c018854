// The assigner's window mode over the fake system.
#include "core_buffer.h"
#include "fake_os.h"
#include "optimizer_helper/window/assigner_window.h"
#include "support/screenshots.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora::optimizer;
using namespace velmora::optimizer::testing;

class TestAssignerWindow : public QObject {
    Q_OBJECT
private slots:
    void window_views_buttons_and_close() {
        QTemporaryDir dir;
        const AssignerPaths paths = resolve_assigner_paths(std::filesystem::path(dir.path().toStdString()), "/x/y");
        create_assigner_folders(paths);
        FakeOs os;
        os.core_buffer = core_buffer({core({0, 1}, 1), core({2}), core({3})});
        os.processes[31].exe_name = "Ragexe.exe";
        AssignerWindow w(os, paths);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Ragexe CPU 분배기"));
        QCOMPARE(w.minimumSize(), QSize(860, 700));
        QTRY_VERIFY(w.log_view->toPlainText().contains(QStringLiteral("프로그램 시작")));
        const QString log = w.log_view->toPlainText();
        QVERIFY(log.contains(QStringLiteral("] 대상 프로세스명: Ragexe.exe")));
        QVERIFY(log.contains(QStringLiteral("] 논리 CPU 수: 4")));
        QVERIFY(log.contains(QStringLiteral("] 감지된 그룹:\n그룹1: [0,1]  eff=1  src=physical-core")));
        QVERIFY(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d\\] ").match(log).hasMatch());
        QCOMPARE(w.groups_view->toPlainText(),
                 QStringLiteral("그룹1: [0,1]  eff=1  src=physical-core\n그룹2: [2,3]  eff=0  src=packed-singletons"));

        w.btn_run_once->click();
        QCOMPARE(w.assignments_view->toPlainText(), QStringLiteral("PID 31  -> 그룹1 [0,1]  (그룹 사용수 1)"));
        QVERIFY(w.log_view->toPlainText().contains(QStringLiteral("PID 31 -> 그룹1 [0,1] 배정")));
        w.btn_watch->click();
        QCOMPARE(w.btn_watch->text(), QStringLiteral("감시 시작"));
        QVERIFY(!w.is_watching());
        QVERIFY(w.log_view->toPlainText().endsWith(QStringLiteral("감시 중지")));
        w.btn_redetect->click();
        QVERIFY(w.log_view->toPlainText().endsWith(QStringLiteral("코어 그룹 재탐지 완료")));
        QVERIFY(w.grab().save(velmora::testing::screenshot_path("assigner_window.png")));
        w.btn_clear_log->click();
        QVERIFY(w.log_view->toPlainText().isEmpty());

        // Closing puts the power scheme back.
        QCOMPARE(os.active_scheme, std::string("SCHEME_MIN"));
        w.close();
        QCOMPARE(os.active_scheme, std::string("381b4222-f694-41f0-9685-ff5bb260df2e"));
        QVERIFY(w.log_view->toPlainText().contains(QStringLiteral("고성능 모드 OFF (원래 전원 프로필 복귀)")));
    }

    // Closing the window ends the run: the client gets its own CPUs and priority back.
    void close_gives_the_clients_back() {
        QTemporaryDir dir;
        const AssignerPaths paths = resolve_assigner_paths(std::filesystem::path(dir.path().toStdString()), "/x/y");
        create_assigner_folders(paths);
        FakeOs os;
        os.core_buffer = core_buffer({core({0, 1}, 1), core({2, 3}, 1)});
        FakeProcessState& client = os.processes[31];
        client.exe_name = "Ragexe.exe";
        client.mask = 0b1100;
        client.priority = 0x4000;  // below normal, as the player left it
        AssignerWindow w(os, paths);
        w.show();
        w.btn_run_once->click();
        QCOMPARE(client.mask, std::optional<uint64_t>(0b11));
        QCOMPARE(client.priority, 0x8000);
        w.close();
        QCOMPARE(client.mask, std::optional<uint64_t>(0b1100));
        QCOMPARE(client.priority, 0x4000);
        QVERIFY(w.log_view->toPlainText().contains(QStringLiteral("PID 31 원래 설정 복구")));
    }
};

QTEST_MAIN(TestAssignerWindow)
#include "test_assigner_window.moc"
