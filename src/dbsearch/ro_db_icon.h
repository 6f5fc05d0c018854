#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace velmora {

// The icon a database row names, resolved as timer icons are. Only files inside
// the resource folder or the icon folder are read, and only when they load as
// images; anything else gives a null icon.
QIcon load_ro_db_icon(const QString& icon_path);

// Icons already loaded by one dialog, so a keystroke does not read files again.
class RoDbIconCache {
  public:
    QIcon icon(const QString& icon_path);

  private:
    QHash<QString, QIcon> icons_;
};

}  // namespace velmora
