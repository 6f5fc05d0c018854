#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

namespace velmora::magnifier {

// Watches the selection command file. Each new content (the main program
// writes a time stamp, but any new text counts) is one request, consumed
// once: the content last acted on is kept beside the file ("<file>.done"), so
// neither the same content again, nor a restart of the magnifier, nor any
// timing replays it. An empty file is no request.
class SelectCommandWatch : public QObject {
    Q_OBJECT
  public:
    SelectCommandWatch(const QString& path, QObject* parent = nullptr);

    void start(int interval_ms = 200);
    // One look at the file; run by the timer, callable directly.
    void poll();

    QString consumed_path() const { return path_ + QStringLiteral(".done"); }

    static constexpr qint64 MAX_READ = 256;

  signals:
    void requested();

  private:
    void consume(const QByteArray& content);

    QString path_;
    QTimer timer_;
    QByteArray last_;
    QDateTime last_modified_;
    qint64 last_size_ = -1;
};

}  // namespace velmora::magnifier
