#include "icon_tile.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>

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
        {QStringLiteral("ninja"), QColor(48, 52, 78)},
        {QStringLiteral("taekwon"), QColor(204, 84, 20)},
        {QStringLiteral("doram"), QColor(150, 170, 40)},
        {QStringLiteral("potion"), QColor(196, 52, 96)},
        {QStringLiteral("scroll"), QColor(150, 128, 80)},
        {QStringLiteral("cash"), QColor(28, 150, 160)},
        {QStringLiteral("food"), QColor(220, 110, 40)},
    };
    return colours.value(family, QColor(100, 110, 120));
}

bool is_latin(QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); }

// Up to three letters or digits of a Latin word, upper-cased.
QString latin_mark(const QString& word) {
    QString out;
    for (QChar c : word)
        if (c.isLetterOrNumber() && out.size() < 3) out.append(c.toUpper());
    return out;
}

QString short_tag(const QString& word) { return word.left(3); }

// A name's marks from the plainest to the most specific.
QList<IconMark> candidates(const QString& name) {
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<IconMark> out;
    if (words.isEmpty()) return out;
    QString chars;
    for (const QString& w : words)
        for (QChar c : w)
            if (c.isLetterOrNumber()) chars.append(c);
    const bool latin_first = is_latin(words.first().at(0));
    const QString first = latin_first ? latin_mark(words.first()) : chars.left(2);
    out.append({first, {}});
    if (!latin_first) {
        // Two syllables stay readable on a small card: the first with the head of a
        // later word, as players shorten names (사이트 블래스터: 사블), then with any
        // later syllable (아스무티오: 아무).
        for (int i = words.size() - 1; i >= 1; --i)
            if (words.at(i).at(0).isLetter() && !is_latin(words.at(i).at(0)))
                out.append({chars.left(1) + words.at(i).at(0), {}});
        for (int i = 2; i < chars.size(); ++i)
            if (!is_latin(chars.at(i))) out.append({chars.left(1) + chars.at(i), {}});
    }
    // The plain mark over a word that tells it apart (+20, 사탕 ...).
    for (int i = words.size() - 1; i >= 1; --i) out.append({first, short_tag(words.at(i))});
    for (int n = 2; n < 100; ++n) out.append({first, QString::number(n)});
    return out;
}

}  // namespace

QList<IconMark> assign_icon_marks(const QList<IconSubject>& subjects) {
    QSet<QString> taken;
    QList<IconMark> out;
    for (const IconSubject& s : subjects) {
        IconMark chosen;
        for (const IconMark& m : candidates(s.name)) {
            const QString key = s.kind + u'\n' + s.family + u'\n' + m.main + u'\n' + m.tag;
            if (taken.contains(key)) continue;
            taken.insert(key);
            chosen = m;
            break;
        }
        out.append(chosen);
    }
    return out;
}

QString korean_icon_font() {
    const QStringList korean = QFontDatabase::families(QFontDatabase::Korean);
    for (const QString& preferred :
         {QStringLiteral("NanumGothic"), QStringLiteral("Malgun Gothic"),
          QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans KR")})
        if (korean.contains(preferred)) return preferred;
    return korean.value(0);
}

QImage draw_icon_tile(const IconMark& mark, const QString& kind, const QString& family,
                      const QString& font_family, int size, QString* error) {
    QFont font(font_family);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoFontMerging);  // a missing glyph must not come from elsewhere
    const QRawFont raw = QRawFont::fromFont(font);
    for (QChar c : mark.main + mark.tag) {
        if (!raw.isValid() || !raw.supportsCharacter(c)) {
            *error = QStringLiteral("font \"%1\" cannot draw \"%2\"").arg(font_family, QString(c));
            return {};
        }
    }
    if (mark.main.isEmpty()) {
        *error = QStringLiteral("no mark");
        return {};
    }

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

    // Two syllables fill the tile's width; a tag takes the lower third.
    const bool tagged = !mark.tag.isEmpty();
    const int main_len = int(mark.main.size());
    const double main_scale = main_len >= 3 ? 0.32 : main_len == 2 ? (tagged ? 0.36 : 0.42) : 0.56;
    const QRectF main_rect =
        tagged ? QRectF(tile.left(), tile.top() + size * 0.06, tile.width(), tile.height() * 0.58)
               : tile.adjusted(0, 0, 0, -size * 0.02);
    auto draw = [&](const QString& text, const QRectF& rect, double scale) {
        font.setPixelSize(int(size * scale));
        p.setFont(font);
        p.setPen(QColor(0, 0, 0, 120));
        p.drawText(rect.translated(size / 40.0 + 0.5, size / 40.0 + 0.5), Qt::AlignCenter, text);
        p.setPen(Qt::white);
        p.drawText(rect, Qt::AlignCenter, text);
    };
    draw(mark.main, main_rect, main_scale);
    if (tagged) {
        const QRectF band(tile.left() + size * 0.14, tile.top() + tile.height() * 0.62,
                          tile.width() - size * 0.28, tile.height() * 0.28);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRoundedRect(band, size * 0.06, size * 0.06);
        draw(mark.tag, band, mark.tag.size() >= 3 ? 0.22 : 0.26);
    }
    p.end();

    // The white of the mark must really be there (a blank or boxed tile is not).
    int white = 0;
    for (int y = 0; y < size; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < size; ++x)
            if (qRed(line[x]) > 235 && qGreen(line[x]) > 235 && qBlue(line[x]) > 235) ++white;
    }
    if (white < size * size / 60) {
        *error = QStringLiteral("nothing drawn for \"%1\"").arg(mark.main + mark.tag);
        return {};
    }
    return img;
}

}  // namespace velmora::dbseed
