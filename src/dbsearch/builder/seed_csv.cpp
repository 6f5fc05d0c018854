#include "seed_csv.h"

#include <QRegularExpression>
#include <QSet>

namespace velmora::dbseed {

bool parse_seed(const QString& text, QList<SeedEntry>* out, QString* error) {
    static const QRegularExpression icon_re(QStringLiteral("^[a-z0-9_]+$"));
    QSet<QString> icons;
    QSet<QString> names;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        auto fail = [&](const QString& why) {
            *error = QStringLiteral("line %1: %2: %3").arg(i + 1).arg(why, line);
            return false;
        };
        const QStringList f = line.split(QLatin1Char(','));
        if (f.size() != 7) return fail(QStringLiteral("expected 7 fields"));
        SeedEntry e;
        e.kind = f[0].trimmed();
        e.icon = f[1].trimmed();
        e.name = f[2].trimmed();
        e.name_en = f[3].trimmed();
        e.duration_raw = f[5].trimmed();
        e.family = f[6].trimmed();
        if (e.kind != QLatin1String("skill") && e.kind != QLatin1String("item"))
            return fail(QStringLiteral("kind must be skill or item"));
        if (!icon_re.match(e.icon).hasMatch()) return fail(QStringLiteral("bad icon name"));
        if (icons.contains(e.icon_path())) return fail(QStringLiteral("icon used twice"));
        icons.insert(e.icon_path());
        if (e.name.isEmpty()) return fail(QStringLiteral("empty name"));
        if (e.name_en.isEmpty()) return fail(QStringLiteral("empty English name"));
        if (names.contains(e.kind + u'\n' + e.name)) return fail(QStringLiteral("name used twice"));
        names.insert(e.kind + u'\n' + e.name);
        const QString dur = f[4].trimmed();
        if (!dur.isEmpty()) {
            bool ok = false;
            e.duration_sec = dur.toInt(&ok);
            if (!ok || e.duration_sec <= 0)
                return fail(QStringLiteral("duration must be positive"));
        } else if (e.duration_raw.isEmpty()) {
            return fail(QStringLiteral("a row without seconds needs duration_raw"));
        }
        out->append(e);
    }
    return true;
}

}  // namespace velmora::dbseed
