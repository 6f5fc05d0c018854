#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace velmora {

// Icon files tried in order, all in the resource folder.
QStringList app_icon_candidates();
// The first candidate that exists, or "" when none does.
QString app_icon_file();
// The application icon: the first candidate file that exists, else the
// style's standard computer icon. Chosen once at start-up.
QIcon choose_app_icon();

}  // namespace velmora
