#pragma once

#include <QApplication>

namespace velmora {

// The application object; reports an error escaping any handler on standard
// error and keeps the program running.
class VelmoraApplication : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora
