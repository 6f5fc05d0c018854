#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::dbseed {

// What an icon shows: a main mark of one or two syllables (or up to three
// Latin letters) and, when the main mark alone is taken, a smaller tag below.
struct IconMark {
    QString main;
    QString tag;
    bool operator==(const IconMark&) const = default;
};

// Marks for a list of names in order, each distinct from the marks earlier
// entries of the same kind and family got; the first of a name's candidates
// that is free wins, so a well-known name keeps its plain mark.
struct IconSubject {
    QString name;
    QString kind;
    QString family;
};
QList<IconMark> assign_icon_marks(const QList<IconSubject>& subjects);

// The font the marks are drawn with: the first installed family that draws
// Korean, or "" when the host has none.
QString korean_icon_font();

// Our own icon for a database entry: the mark on a tile coloured by family.
// Skills get a square tile, items a round one. Fails (null image, reason in
// `error`) when the font cannot draw a character of the mark or nothing was
// drawn, so a host without the font never ships blank tiles.
QImage draw_icon_tile(const IconMark& mark, const QString& kind, const QString& family,
                      const QString& font_family, int size, QString* error);

}  // namespace velmora::dbseed
