#pragma once

#include <QString>
#include <utility>

namespace velmora {

// Draws the 14 x 14 check-box indicator images into `folder` where they are
// missing and returns (unchecked, checked) paths with "/" separators. Failures
// are ignored: the paths come back all the same. The default folder is the
// data cache, which the program may always write.
std::pair<QString, QString> ensure_checkbox_indicator_assets(const QString& folder = {});

// The three style rules that put those images on every check box.
QString checkbox_indicator_style(const std::pair<QString, QString>& images);

}  // namespace velmora
