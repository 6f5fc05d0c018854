#include "icon_tile.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velmora::dbseed {

namespace {

QColor family_colour(const QString& family) {
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("sword"), QColor(176, 58, 46)},
        {QStringLiteral("thief"), QColor(92, 62, 140)},
        {QStringLiteral("acolyte"), QColor(214, 162, 38)},
        {QStringLiteral("mage"), QColor(40, 96, 186)},
        {QStringLiteral("archer"), QColor(46, 139, 87)},
        {QStringLiteral("merchant"), QColor(160, 104, 50)},
        {QStringLiteral("linker"), QColor(120, 70, 160)},
        {QStringLiteral("gunslinger"), QColor(90, 96, 104)},
        {QStringLiteral("potion"), QColor(196, 52, 96)},
        {QStringLiteral("scroll"), QColor(150, 128, 80)},
        {QStringLiteral("cash"), QColor(28, 150, 160)},
        {QStringLiteral("food"), QColor(220, 110, 40)},
    };
    return colours.value(family, QColor(100, 110, 120));
}

QString glyph_for(const QString& name) {
    const QString first_word = name.section(QLatin1Char(' '), 0, 0);
    if (!first_word.isEmpty() && first_word.at(0).unicode() < 0x80) {
        QString letters;
        for (QChar c : first_word)
            if (c.isLetter() && letters.size() < 3) letters.append(c.toUpper());
        if (!letters.isEmpty()) return letters;
    }
    return name.left(1);
}

}  // namespace

QImage draw_icon_tile(const QString& name, const QString& kind, const QString& family, int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QColor base = family_colour(family);
    const QRectF tile(1.5, 1.5, size - 3.0, size - 3.0);
    QPainterPath shape;
    if (kind == QLatin1String("skill"))
        shape.addRoundedRect(tile, size * 0.18, size * 0.18);
    else
        shape.addEllipse(tile);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0.0, base.lighter(135));
    fill.setColorAt(1.0, base.darker(140));
    p.fillPath(shape, fill);
    p.setPen(QPen(base.darker(200), size / 32.0 + 1.0));
    p.drawPath(shape);

    const QString glyph = glyph_for(name);
    QFont font(QStringLiteral("NanumGothic"));
    font.setBold(true);
    const double scale = glyph.size() >= 3 ? 0.34 : glyph.size() == 2 ? 0.42 : 0.56;
    font.setPixelSize(int(size * scale));
    p.setFont(font);
    const QRectF text_rect = tile.adjusted(0, 0, 0, -size * 0.02);
    p.setPen(QColor(0, 0, 0, 110));
    p.drawText(text_rect.translated(size / 40.0 + 0.5, size / 40.0 + 0.5), Qt::AlignCenter, glyph);
    p.setPen(Qt::white);
    p.drawText(text_rect, Qt::AlignCenter, glyph);
    p.end();
    return img;
}

}  // namespace velmora::dbseed
