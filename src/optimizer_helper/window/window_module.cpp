#include "optimizer_helper/window/assigner_window.h"
#include "optimizer_helper/window/window_entry.h"

#include <QApplication>

#if defined(_WIN32)
#define VELMORA_EXPORT __declspec(dllexport)
#else
#define VELMORA_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VELMORA_EXPORT int velmora_assigner_window_main(int argc, char** argv,
                                                             velmora::optimizer::OsInterface* os,
                                                             const velmora::optimizer::AssignerPaths* paths) {
    QApplication app(argc, argv);
    velmora::optimizer::AssignerWindow window(*os, *paths);
    window.show();
    return app.exec();
}
