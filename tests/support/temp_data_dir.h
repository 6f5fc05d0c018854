#pragma once

#include "base/app_paths.h"
#include "config/json.h"

#include <QString>
#include <QTemporaryDir>

namespace velmora::testing {

// A throw-away program folder: BASE=<tmp>/base, DATA_DIR=<tmp>/base/data, a
// fresh default CFG. Restores the previous folders and CFG on destruction.
class TempDataDir {
public:
    explicit TempDataDir(bool packaged = false);
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    QString root() const { return dir_.path(); }
    const AppPaths& paths() const;
    // Writes a file (creating folders) relative to the temporary root.
    QString write_file(const QString& relative, const QByteArray& content) const;
    QByteArray read_file(const QString& absolute) const;

private:
    QTemporaryDir dir_;
    AppPaths previous_paths_;
    Json previous_cfg_;
};

}  // namespace velmora::testing
