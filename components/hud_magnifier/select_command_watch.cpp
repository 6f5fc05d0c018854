#include "select_command_watch.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmora::magnifier {

namespace {
QByteArray read_trimmed(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(SelectCommandWatch::MAX_READ).trimmed() : QByteArray();
}
}  // namespace

SelectCommandWatch::SelectCommandWatch(const QString& path, QObject* parent) : QObject(parent), path_(path) {
    connect(&timer_, &QTimer::timeout, this, &SelectCommandWatch::poll);
    last_ = read_trimmed(consumed_path());
}

void SelectCommandWatch::start(int interval_ms) {
    timer_.start(interval_ms);
    poll();
}

void SelectCommandWatch::poll() {
    const QFileInfo info(path_);
    if (!info.exists()) return;
    // Only a changed file is read; stat is all a quiet poll costs.
    if (info.lastModified() == last_modified_ && info.size() == last_size_) return;
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray content = f.read(MAX_READ).trimmed();
    last_modified_ = info.lastModified();
    last_size_ = info.size();
    if (content.isEmpty() || content == last_) return;
    consume(content);
    emit requested();
}

// Recorded before it is acted on: a magnifier ended during the selection does
// not get the same request again when it is started anew.
void SelectCommandWatch::consume(const QByteArray& content) {
    last_ = content;
    QSaveFile f(consumed_path());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(content);
        f.commit();
    }
}

}  // namespace velmora::magnifier
