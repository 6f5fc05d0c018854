#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora::testing {

// A stand-in powerprofilesctl in a throw-away folder, put first on PATH for
// this process and so for every helper program it starts: no test may switch
// the real machine's power profile. It keeps its profile in a file, offers
// the profiles listed in another and records every call. PATH is put back on
// destruction.
class StandInPowerTool {
public:
    explicit StandInPowerTool(const QString& profile = QStringLiteral("balanced"),
                              const QStringList& offered = {"power-saver", "balanced", "performance"});
    ~StandInPowerTool();
    StandInPowerTool(const StandInPowerTool&) = delete;
    StandInPowerTool& operator=(const StandInPowerTool&) = delete;

    QString folder() const { return dir_.path(); }
    QString tool_path() const;
    QString profile() const;
    void set_profile(const QString& profile) const;
    void set_offered(const QStringList& offered) const;
    // One line per call, its arguments joined by blanks.
    QStringList calls() const;
    void clear_calls() const;

private:
    QTemporaryDir dir_;
    QByteArray previous_path_;
};

}  // namespace velmora::testing
