#include "update/self_update.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace velmora {

QString self_update_blocker(const QByteArray& public_key, const QString& program_dir) {
    if (public_key.isEmpty())
        return QStringLiteral("이 빌드는 자동 업데이트를 지원하지 않습니다.\n"
                              "새 버전은 받은 곳에서 다시 받아 설치하세요.");
    if (QFileInfo::exists(QDir(program_dir).filePath(QLatin1String(PACKAGE_MANAGED_MARKER))))
        return QStringLiteral("패키지 관리자로 설치된 프로그램입니다.\n"
                              "패키지 관리자로 업데이트하세요.");
    // Asking the file system is the only sure answer (permissions, read-only
    // mounts, access lists).
    QTemporaryFile probe(QDir(program_dir).filePath(QStringLiteral(".velmora_write_probe_XXXXXX")));
    if (!probe.open())
        return QStringLiteral("프로그램 폴더에 쓸 수 없어 자동 업데이트를 할 수 없습니다.\n"
                              "패키지 관리자나 받은 곳에서 새 버전을 설치하세요.");
    return {};
}

}  // namespace velmora
