#pragma once

#include <QString>

class QPixmap;

namespace velmora {

// Relative "/"-separated path when chosen_path lies inside base_dir, else chosen_path.
QString store_path_relative_if_under(const QString& base_dir, const QString& chosen_path);
// The path to open for a stored icon or sound value ("" for nothing).
QString resolve_under_dir(const QString& dir_path, const QString& value);
// The icon image, or an empty pixmap; never fails.
QPixmap safe_pixmap(const QString& icon_value);

}  // namespace velmora
