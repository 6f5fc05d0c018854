/*
 * Paints the two check-box pictures as PNG files and builds the style rules that load them by
 * path, since a style sheet takes its images from a url.
 */
#include "app/checkbox_images.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPen>

#include "base/app_paths.h"

namespace velmora {

namespace {

void draw_indicator(const QString& path, bool checked) {
    QImage img(14, 14, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor("#8a8a8a"), 1));
        p.setBrush(QColor("#2b2b2b"));
        // A 1 px outline covers one pixel more than the given size, so 13 fills pixels 0 to 13;
        // the blue fill then covers 1 to 12 and leaves the border.
        p.drawRect(0, 0, 13, 13);
        if (checked) {
            p.fillRect(1, 1, 12, 12, QColor("#3daee9"));
            p.setPen(QPen(QColor("#ffffff"), 2));
            p.drawLine(3, 7, 6, 10);
            p.drawLine(6, 10, 11, 4);
        }
    }
    img.save(path, "PNG");
}

}  // namespace

std::pair<QString, QString> ensure_checkbox_indicator_assets(const QString& folder) {
    const QString dir = folder.isEmpty() ? paths().DATA_CACHE_DIR : folder;
    const QString unchecked = QDir::fromNativeSeparators(join_path(dir, "_chk_unchecked.png"));
    const QString checked = QDir::fromNativeSeparators(join_path(dir, "_chk_checked.png"));
    QDir().mkpath(dir);
    // An existing file is kept as it is, so a changed drawing shows only once the old file is
    // gone.
    if (!QFileInfo::exists(unchecked)) draw_indicator(unchecked, false);
    if (!QFileInfo::exists(checked)) draw_indicator(checked, true);
    return {unchecked, checked};
}

QString checkbox_indicator_style(const std::pair<QString, QString>& images) {
    return QStringLiteral(
               "\nQCheckBox::indicator { width: 14px; height: 14px; }"
               "\nQCheckBox::indicator:unchecked { image: url(\"%1\"); }"
               "\nQCheckBox::indicator:checked { image: url(\"%2\"); }\n")
        .arg(images.first, images.second);
}

}  // namespace velmora
