#include "digit_templates.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::status_embed {

DigitTemplates read_digit_templates(const QString& folder) {
    DigitTemplates out;
    for (const QString res : {QStringLiteral("2k"), QStringLiteral("4k")}) {
        const QDir dir(QDir(folder).filePath(res));
        const QFileInfoList files =
            dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : files) {
            QImage image(f.absoluteFilePath());
            if (!image.isNull()) out.append({f.completeBaseName(), res, image});
        }
    }
    return out;
}

}  // namespace velmora::status_embed
