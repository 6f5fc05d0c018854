#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace velmora {

// The icon value a database row gives a timer: its icon_path trimmed, with "/"
// separators, or "" when it resolves (as timer icons are) outside the resource
// folder and the icon folder. The list and the timer made from a row both go
// by it, so a row never brings the card an icon the list refused.
QString ro_db_icon_value(const QString& icon_path);

// The icon a database row names: the file of ro_db_icon_value when it loads
// as an image; anything else gives a null icon.
QIcon load_ro_db_icon(const QString& icon_path);

// Icons already loaded by one dialog, so a keystroke does not read files again.
class RoDbIconCache {
  public:
    QIcon icon(const QString& icon_path);

  private:
    QHash<QString, QIcon> icons_;
};

}  // namespace velmora
