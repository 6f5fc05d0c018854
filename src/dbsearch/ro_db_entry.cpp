#include "dbsearch/ro_db_entry.h"

#include <QMetaType>
#include <cmath>

namespace velmora {

QVariantMap ro_db_entry_map(const RoDbRow& row) {
    return {{QStringLiteral("kind"), row.kind},
            {QStringLiteral("name"), row.name},
            {QStringLiteral("icon_path"), row.icon_path},
            {QStringLiteral("duration_sec"), row.duration_sec},
            {QStringLiteral("duration_raw"), row.duration_raw}};
}

QString ro_db_text(const QVariant& value) {
    if (value.isNull() || value.typeId() == QMetaType::QByteArray) return {};
    return value.toString();
}

std::optional<qint64> ro_db_duration_seconds(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    qint64 seconds = 0;
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            seconds = v.toLongLong();
            break;
        case QMetaType::Double: {
            const double d = v.toDouble();
            if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return std::nullopt;
            seconds = qint64(std::trunc(d));
            break;
        }
        case QMetaType::QString: {
            bool ok = false;
            seconds = v.toString().trimmed().toLongLong(&ok);
            if (!ok) return std::nullopt;
            break;
        }
        default:
            return std::nullopt;
    }
    // A negative time cannot be a buff's length: show the raw text instead.
    if (seconds < 0) return std::nullopt;
    return seconds;
}

QString ro_db_duration_text(const RoDbRow& row) {
    if (row.duration_sec.isNull()) return QStringLiteral("-");
    if (const auto s = ro_db_duration_seconds(row.duration_sec))
        return QStringLiteral("%1:%2").arg(*s / 60).arg(*s % 60, 2, 10, QLatin1Char('0'));
    const QString raw = ro_db_text(row.duration_raw);
    return raw.isEmpty() ? QStringLiteral("-") : raw;
}

QString ro_db_item_text(const RoDbRow& row) {
    const QString kind = ro_db_text(row.kind) == QLatin1String("skill") ? QStringLiteral("스킬")
                                                                        : QStringLiteral("아이템");
    return QStringLiteral("[%1] %2    (%3)")
        .arg(kind, ro_db_text(row.name).trimmed(), ro_db_duration_text(row));
}

}  // namespace velmora
