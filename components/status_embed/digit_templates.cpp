/*
 * Loads digit images from the 2k and 4k subfolders of a folder. One loader takes whatever PNG
 * files decode; the other goes by a list of required names and picks, for each resolution, between
 * the data folder and the shipped one. Both read through the same size-checked helper, where a
 * missing, broken or oversized file ends up as a null image.
 */
#include "digit_templates.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace velmora::status_embed {

namespace {

constexpr int MAX_IMAGE_SIDE = 256;

// A digit image is small; a huge or broken file is refused before decoding.
QImage read_small_image(const QString& path) {
    QImageReader reader(path);
    // The size is asked for without decoding the pixels, so an image of 256 by 256 passes and one
    // of 257 by 10 is refused unread.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MAX_IMAGE_SIDE || size.height() > MAX_IMAGE_SIDE)
        return {};
    return reader.read();
}

const QStringList RESOLUTIONS = {QStringLiteral("2k"), QStringLiteral("4k")};

}  // namespace

DigitTemplates read_digit_templates(const QString& folder) {
    DigitTemplates out;
    for (const QString& res : RESOLUTIONS) {
        const QDir dir(QDir(folder).filePath(res));
        const QFileInfoList files =
            dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : files) {
            const QImage image = read_small_image(f.absoluteFilePath());
            if (!image.isNull()) out.append({f.completeBaseName(), res, image});
        }
    }
    return out;
}

TemplateLoad load_digit_templates(const QString& shipped_folder, const QString& data_folder,
                                  const QStringList& required) {
    TemplateLoad out;
    for (const QString& res : RESOLUTIONS) {
        TemplateSetReport report;
        report.resolution = res;
        DigitTemplates set;
        const QDir own(QDir(data_folder).filePath(res));
        // With an empty data_folder the joined path would be relative to the working directory, so
        // that case must not count as the player's own images.
        if (!data_folder.isEmpty() &&
            !own.entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty()) {
            for (const QString& name : required) {
                const QImage image = read_small_image(own.filePath(name + QStringLiteral(".png")));
                if (image.isNull())
                    report.failed << name + QStringLiteral(".png");
                else
                    set.append({name, res, image});
            }
            if (report.failed.isEmpty()) {
                report.folder = own.absolutePath();
                report.from_data = true;
            } else {
                // A set is never mixed: if only 7.png fails, the other images are dropped too and
                // the shipped folder is read, while report.failed still names 7.png.
                set.clear();
            }
        }
        if (!report.from_data) {
            const QDir shipped(QDir(shipped_folder).filePath(res));
            report.folder = shipped.absolutePath();
            for (const QString& name : required) {
                // A shipped image that fails is not listed in report.failed; it only makes
                // report.loaded smaller.
                const QImage image = read_small_image(shipped.filePath(name + QStringLiteral(".png")));
                if (!image.isNull()) set.append({name, res, image});
            }
        }
        report.loaded = int(set.size());
        out.templates += set;
        out.sets.append(report);
    }
    return out;
}

}  // namespace velmora::status_embed
