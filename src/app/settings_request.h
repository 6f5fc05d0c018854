#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace velmora {

// The running copy's ear for later starts: each one asks it to bring its
// settings window to the front.
class SettingsRequestServer : public QObject {
    Q_OBJECT
  public:
    SettingsRequestServer(const QString& name, std::function<void()> show_settings,
                          QObject* parent = nullptr);
    bool listening() const { return server_.isListening(); }
    // Stops answering: a copy that is ending leaves a later start waiting for
    // the lock instead of showing a window about to close.
    void close() { server_.close(); }

  private:
    void _on_connection();

    QLocalServer server_;
    std::function<void()> show_settings_;
};

// The later start's side. Reached: the running copy took the request;
// answered: it also confirmed that its settings window is shown.
struct SettingsRequestResult {
    bool reached = false;
    bool answered = false;
};
SettingsRequestResult request_settings_window(const QString& name, int answer_timeout_ms);

}  // namespace velmora
