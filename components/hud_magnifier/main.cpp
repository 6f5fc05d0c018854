// The HUD magnifier: shows a chosen area of the game window enlarged, always
// on top, while the game is in front. Started and ended by the main program;
// it may be ended at any moment, so it saves every change at once.
#include "hud_magnifier.h"
#include "platform/helper_process.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTimer>

namespace {
// How often the program that started the magnifier is looked for.
constexpr int PARENT_CHECK_MS = 250;
// Another copy runs already: it shows the one display.
constexpr int ALREADY_RUNNING = 3;
}  // namespace

int main(int argc, char** argv) {
    // Taken first, while the id in the environment still names the starter.
    const velmora::platform::ParentWatch parent = velmora::platform::ParentWatch::from_environment();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QString data_dir = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VELMORA_DATA_DIR"));
    if (data_dir.isEmpty()) data_dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    QDir().mkpath(data_dir);
    velmora::platform::InstanceLock lock;
    if (!lock.acquire(QDir(data_dir).filePath(QStringLiteral("hud_magnifier.lock")).toStdWString())) {
        return ALREADY_RUNNING;
    }
    velmora::magnifier::HudMagnifier magnifier(data_dir);
    // The display must not stay on screen once the main program is gone.
    QTimer parent_check;
    if (parent.watching()) {
        QObject::connect(&parent_check, &QTimer::timeout, &app, [&] {
            if (parent.parent_gone()) QCoreApplication::quit();
        });
        parent_check.start(PARENT_CHECK_MS);
        if (parent.parent_gone()) return 0;
    }
    magnifier.start();
    return app.exec();
}
