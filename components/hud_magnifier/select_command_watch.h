#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

namespace velmora::magnifier {

// Watches the selection command file. Each new content (the main program
// writes a time stamp, but any new text counts) is one request; the same
// content again is not, an empty file is not. A file already there at start
// counts only when it was written moments before, as the main program does
// when it starts the magnifier and asks for an area at once.
class SelectCommandWatch : public QObject {
    Q_OBJECT
  public:
    SelectCommandWatch(const QString& path, QObject* parent = nullptr);

    void start(int interval_ms = 200);
    // One look at the file; run by the timer, callable directly.
    void poll();

    static constexpr int FRESH_AT_START_MS = 5000;
    static constexpr qint64 MAX_READ = 256;

  signals:
    void requested();

  private:
    QString path_;
    QTimer timer_;
    QByteArray last_;
    QDateTime last_modified_;
    qint64 last_size_ = -1;
};

}  // namespace velmora::magnifier
