#include "update/update_prompt_dialog.h"

#include "app/app_style.h"
#include "base/constants.h"
#include "support/screenshots.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace velmora;
using namespace velmora::testing;

namespace {
QStringList button_texts(const QDialog& d) {
    QStringList out;
    for (auto* b : d.findChildren<QPushButton*>()) out << b->text();
    return out;
}
QPushButton* button(const QDialog& d, const QString& text) {
    for (auto* b : d.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}
}  // namespace

class UpdatePromptDialogTest : public QObject {
    Q_OBJECT
private slots:
    void with_notes_and_later();
    void without_notes_offers_close();
    void choices_data();
    void choices();
};

void UpdatePromptDialogTest::with_notes_and_later() {
    const QString notes = "- 타이머 카드가 더 부드럽게 움직입니다.\n- 상태창 인식이 빨라졌습니다.\n"
                          "- 업데이트 서명을 확인합니다.";
    UpdatePromptDialog d(nullptr, "2.4.0", true, notes);
    QCOMPARE(d.windowTitle(), QStringLiteral("업데이트"));
    QCOMPARE(d.size(), QSize(420, 320));
    QCOMPARE(d.choice, QStringLiteral("cancel"));
    QStringList labels;
    for (auto* l : d.findChildren<QLabel*>()) labels << l->text();
    QCOMPARE(labels, (QStringList{"새 버전 v2.4.0이 준비되었습니다.\n지금 업데이트하시겠습니까?",
                                  "업데이트 내용"}));
    auto* box = d.findChild<QPlainTextEdit*>();
    QVERIFY(box && box->isReadOnly());
    QCOMPARE(box->toPlainText(), notes);
    QVERIFY(box->minimumHeight() >= 150);
    QCOMPARE(button_texts(d), (QStringList{"지금 업데이트", "3일 후 알림"}));
    // As the program shows it: under the application's dark style.
    qApp->setStyleSheet(APP_STYLE_SHEET);
    if (!IS_WINDOWS) QFont::insertSubstitution("Malgun Gothic", "NanumGothic");
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.grab().save(screenshot_path("update_prompt.png")));
    qApp->setStyleSheet(QString());
}

void UpdatePromptDialogTest::without_notes_offers_close() {
    UpdatePromptDialog d(nullptr, "2.4.0", false, "");
    QCOMPARE(d.size(), QSize(340, 145));
    QVERIFY(!d.findChild<QPlainTextEdit*>());
    QCOMPARE(button_texts(d), (QStringList{"지금 업데이트", "닫기"}));
}

void UpdatePromptDialogTest::choices_data() {
    QTest::addColumn<bool>("later_offered");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("result");
    QTest::newRow("update") << true << "지금 업데이트" << "update" << int(QDialog::Accepted);
    QTest::newRow("later") << true << "3일 후 알림" << "later" << int(QDialog::Accepted);
    QTest::newRow("close") << false << "닫기" << "cancel" << int(QDialog::Rejected);
}

void UpdatePromptDialogTest::choices() {
    QFETCH(bool, later_offered);
    QFETCH(QString, press);
    QFETCH(QString, choice);
    QFETCH(int, result);
    UpdatePromptDialog d(nullptr, "2.4.0", later_offered, "notes");
    QTimer::singleShot(0, &d, [&] { button(d, press)->click(); });
    QCOMPARE(d.exec(), result);
    QCOMPARE(d.choice, choice);
}

QTEST_MAIN(UpdatePromptDialogTest)
#include "update_prompt_dialog_test.moc"
