#pragma once

#include <QImage>
#include <QString>

namespace velmora::dbseed {

// Our own icon for a database entry: the name's first syllable (or the
// letters of its first Latin word) on a tile coloured by family. Skills get
// a square tile, items a round one.
QImage draw_icon_tile(const QString& name, const QString& kind, const QString& family, int size);

}  // namespace velmora::dbseed
