#include "support/temp_data_dir.h"

#include "config/config.h"
#include "config/config_defaults.h"
#include "config/config_owner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora::testing {

TempDataDir::TempDataDir(bool packaged) : previous_paths_(velmora::paths()), previous_cfg_(CFG) {
    wait_for_cfg_writes();  // nothing queued for an earlier folder lands in this one
    const QString base = dir_.filePath("base");
    const QString res = packaged ? dir_.filePath("base/resources") : base;
    QDir().mkpath(base);
    QDir().mkpath(res);
    set_paths(make_app_paths(base, res, packaged, dir_.filePath("base/data")));
    QDir().mkpath(velmora::paths().DATA_DIR);
    config().replace(DEFAULT_CFG());
}

TempDataDir::~TempDataDir() {
    wait_for_cfg_writes();  // before the folder goes away
    set_paths(previous_paths_);
    config().replace(previous_cfg_);
}

const AppPaths& TempDataDir::paths() const { return velmora::paths(); }

QString TempDataDir::write_file(const QString& relative, const QByteArray& content) const {
    const QString path = dir_.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
    return path;
}

QByteArray TempDataDir::read_file(const QString& absolute) const {
    wait_for_cfg_writes();
    QFile f(absolute);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace velmora::testing
