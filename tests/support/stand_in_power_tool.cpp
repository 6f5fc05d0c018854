#include "support/stand_in_power_tool.h"

#include <QDir>
#include <QFile>

namespace velmora::testing {

namespace {

void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The service tool's three uses: get, set PROFILE (refused when not offered), list.
const char* SCRIPT = R"SH(#!/bin/sh
d="$(dirname "$0")/state"
echo "$*" >> "$d/calls"
case "$1" in
  get) cat "$d/profile"; exit 0 ;;
  set) grep -qx "$2" "$d/offered" || exit 1; echo "$2" > "$d/profile"; exit 0 ;;
  list) current="$(cat "$d/profile")"
        while read -r p; do
          if [ "$p" = "$current" ]; then echo "* $p:"; else echo "  $p:"; fi
          echo "    Driver:     stand-in"; echo
        done < "$d/offered"
        exit 0 ;;
esac
exit 1
)SH";

}  // namespace

StandInPowerTool::StandInPowerTool(const QString& profile, const QStringList& offered) {
    const QString state = dir_.filePath("state");
    QDir().mkpath(state);
    write(tool_path(), SCRIPT);
    QFile::setPermissions(tool_path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    set_profile(profile);
    set_offered(offered);
    write(state + "/calls", {});
    previous_path_ = qgetenv("PATH");
    qputenv("PATH", dir_.path().toUtf8() + ":" + previous_path_);
}

StandInPowerTool::~StandInPowerTool() { qputenv("PATH", previous_path_); }

QString StandInPowerTool::tool_path() const { return dir_.filePath("powerprofilesctl"); }

QString StandInPowerTool::profile() const {
    return QString::fromUtf8(read(dir_.filePath("state/profile"))).trimmed();
}

void StandInPowerTool::set_profile(const QString& profile) const {
    write(dir_.filePath("state/profile"), profile.toUtf8() + "\n");
}

void StandInPowerTool::set_offered(const QStringList& offered) const {
    write(dir_.filePath("state/offered"), offered.join('\n').toUtf8() + "\n");
}

QStringList StandInPowerTool::calls() const {
    return QString::fromUtf8(read(dir_.filePath("state/calls"))).split('\n', Qt::SkipEmptyParts);
}

void StandInPowerTool::clear_calls() const { write(dir_.filePath("state/calls"), {}); }

}  // namespace velmora::testing
