// The program as the end-to-end update test runs it: the real start-up, with
// the test's publisher key, and a stand-in player that presses "지금 업데이트"
// and confirms every box. VELMORA_E2E_TAG tells the old build from the new one.
#include "app/startup.h"
#include "update/signature_check.h"
#include "update/update_prompt_dialog.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>


namespace {
void note(const QString& line) {
    QFile f(qEnvironmentVariable("VELMORA_E2E_MARKER"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write((line + "\n").toUtf8());
}

void play_the_player() {
    note(QStringLiteral("started %1 %2").arg(VELMORA_E2E_TAG).arg(QCoreApplication::applicationPid()));
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            // Only the old build takes the update; the new one would start over.
            if (auto* prompt = qobject_cast<velmora::UpdatePromptDialog*>(w);
                prompt && QByteArray(VELMORA_E2E_TAG) == "old") {
                for (auto* b : prompt->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("지금 업데이트")) {
                        note(QStringLiteral("pressed 지금 업데이트"));
                        b->click();
                        return;
                    }
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                note(QStringLiteral("box ") + box->text().replace('\n', ' '));
                box->accept();
                return;
            } else if (w->windowTitle().startsWith(QStringLiteral("Velmora  v")) &&
                       !w->property("e2e_noted").toBool()) {
                w->setProperty("e2e_noted", true);
                note(QStringLiteral("title %1 %2").arg(VELMORA_E2E_TAG, w->windowTitle()));
                // VELMORA_E2E_PRESS_UPDATE: the player also presses "업데이트" once.
                if (qEnvironmentVariableIsSet("VELMORA_E2E_PRESS_UPDATE"))
                    for (auto* b : w->findChildren<QPushButton*>())
                        if (b->text() == QStringLiteral("업데이트")) {
                            note(QStringLiteral("pressed 업데이트"));
                            QTimer::singleShot(0, b, &QPushButton::click);
                            return;
                        }
            }
        }
    });
    timer->start(100);
    // The new build only proves that it runs, then ends.
    if (QByteArray(VELMORA_E2E_TAG) == "new") QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
}
Q_COREAPP_STARTUP_FUNCTION(play_the_player)
}  // namespace

int main(int argc, char** argv) {
    velmora::set_publisher_public_key(QByteArray::fromHex(qgetenv("VELMORA_E2E_KEY")));
    return velmora::run_program(argc, argv);
}
