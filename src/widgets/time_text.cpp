#include "widgets/time_text.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace velmora {

namespace {

// A plain decimal number of digits only (no sign), within int range.
std::optional<qint64> unsigned_part(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || v > std::numeric_limits<int>::max()) return std::nullopt;
    return v;
}

}  // namespace

QString fmt_ms(int seconds) {
    const int s = seconds < 0 ? 0 : seconds;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> parse_ms(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    std::optional<qint64> values[3];
    for (int i = 0; i < parts.size(); ++i) {
        values[i] = unsigned_part(parts[i]);
        if (!values[i]) return std::nullopt;
    }
    qint64 total = 0;
    if (parts.size() == 2) {
        if (*values[1] > 59) return std::nullopt;
        total = *values[0] * 60 + *values[1];
    } else {
        if (*values[1] > 59 || *values[2] > 59) return std::nullopt;
        total = *values[0] * 3600 + *values[1] * 60 + *values[2];
    }
    if (total > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(total);
}

QString fmt_hms(int seconds) {
    const int s = seconds < 0 ? 0 : seconds;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

int parse_time_lenient(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() == 2 || parts.size() == 3) {
        qint64 v[3] = {0, 0, 0};
        bool all_ok = true;
        for (int i = 0; i < parts.size() && all_ok; ++i)
            v[i] = parts[i].trimmed().toLongLong(&all_ok);
        if (all_ok) {
            const qint64 total =
                parts.size() == 2 ? v[0] * 60 + v[1] : v[0] * 3600 + v[1] * 60 + v[2];
            return static_cast<int>(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max()));
        }
    }
    return parse_ms(t).value_or(0);
}

}  // namespace velmora
