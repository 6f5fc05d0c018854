// The HUD magnifier: shows a chosen area of the game window enlarged, always
// on top, while the game is in front. Started and ended by the main program;
// it may be ended at any moment, so it saves every change at once.
#include "hud_magnifier.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QString data_dir = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VELMORA_DATA_DIR"));
    if (data_dir.isEmpty()) data_dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    QDir().mkpath(data_dir);
    velmora::magnifier::HudMagnifier magnifier(data_dir);
    magnifier.start();
    return app.exec();
}
