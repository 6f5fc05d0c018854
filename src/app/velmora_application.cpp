#include "app/velmora_application.h"

#include <exception>
#include <iostream>

namespace velmora {

VelmoraApplication::VelmoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        std::cerr << "Traceback: unhandled error in an event handler: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Traceback: unhandled error in an event handler" << std::endl;
    }
    return false;
}

}  // namespace velmora
