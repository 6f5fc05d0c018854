#include "select_command_watch.h"

#include <QFile>
#include <QFileInfo>

namespace velmora::magnifier {

SelectCommandWatch::SelectCommandWatch(const QString& path, QObject* parent) : QObject(parent), path_(path) {
    connect(&timer_, &QTimer::timeout, this, &SelectCommandWatch::poll);
    const QFileInfo info(path_);
    if (!info.exists()) return;
    const bool fresh = info.lastModified().msecsTo(QDateTime::currentDateTime()) < FRESH_AT_START_MS;
    if (fresh) return;  // the first poll reports it
    QFile f(path_);
    if (f.open(QIODevice::ReadOnly)) last_ = f.read(MAX_READ).trimmed();
    last_modified_ = info.lastModified();
    last_size_ = info.size();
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
    last_ = content;
    emit requested();
}

}  // namespace velmora::magnifier
