// Draws the reader's fixture images: make_status_fixtures <resources> <out dir>.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "status_fixture_cases.h"

using namespace velmora::testing;

// Paints scenery on a fresh canvas for each case, adds the status window unless the scale is 0,
// and saves it under the case's file name. A failed save ends the run with 1, leaving earlier
// images written.
int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_status_fixtures <resources> <out dir>\n");
        return 2;
    }
    const StatusWindowPainter painter(QString::fromLocal8Bit(argv[1]));
    if (!painter.ok()) {
        std::fprintf(stderr, "digit images missing under %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    for (const StatusFixture& f : status_fixtures()) {
        QImage canvas(f.canvas, QImage::Format_RGB32);
        StatusWindowPainter::draw_scenery(canvas);
        if (f.scale) painter.draw(canvas, f.origin, f.scale, f.content);
        if (!canvas.save(out.filePath(f.file))) return 1;
    }
    return 0;
}
