#include "overlay/status_signature.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace velmora {

namespace {

using Point = QPair<int, int>;

bool as_int(const QVariant& v, int* out) {
    bool ok = false;
    const int i = v.toInt(&ok);
    if (!ok || !v.isValid()) return false;
    *out = i;
    return true;
}

QSet<Point> points_of(const QVariantMap& sig) {
    QSet<Point> pts;
    const QVariantList rows = sig.value("rows").toList();
    for (int y = 0; y < rows.size(); ++y) {
        const QString row = rows[y].toString();
        for (int x = 0; x < row.size(); ++x)
            if (row[x] == '1') pts.insert({x, y});
    }
    return pts;
}

}  // namespace

bool status_signature_ready(const QVariant& sig_value) {
    if (sig_value.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap sig = sig_value.toMap();
    int w = 0, h = 0, ink = 0;
    if (!as_int(sig.value("w"), &w) || !as_int(sig.value("h"), &h) ||
        !as_int(sig.value("ink"), &ink))
        return false;
    if (w <= 0 || h <= 0 || ink < 3) return false;
    const QVariant rows_value = sig.value("rows");
    if (rows_value.typeId() != QMetaType::QVariantList && rows_value.typeId() != QMetaType::QStringList)
        return false;
    const QVariantList rows = rows_value.toList();
    if (rows.size() != h) return false;
    return std::all_of(rows.begin(), rows.end(),
                       [w](const QVariant& r) { return r.toString().size() == w; });
}

double status_auto_pause_sig_score(const QVariant& a, const QVariant& b, int max_shift) {
    if (!status_signature_ready(a) || !status_signature_ready(b)) return 0.0;
    const QSet<Point> pa = points_of(a.toMap());
    const QSet<Point> pb = points_of(b.toMap());
    if (pa.isEmpty() || pb.isEmpty()) return 0.0;
    double best = 0.0;
    for (int dx = -max_shift; dx <= max_shift; ++dx) {
        for (int dy = -max_shift; dy <= max_shift; ++dy) {
            int inter = 0;
            for (const Point& p : pb)
                if (pa.contains({p.first + dx, p.second + dy})) ++inter;
            const int uni = int(pa.size()) + int(pb.size()) - inter;
            if (uni > 0) best = std::max(best, double(inter) / uni);
        }
    }
    return best;
}

bool status_snapshot_ready(const QVariant& snapshot) {
    if (snapshot.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap s = snapshot.toMap();
    if (s.contains("tracking_enabled") && !s.value("tracking_enabled").toBool()) return false;
    if (s.value("hwnd").toLongLong() <= 0) return false;
    if (!s.value("identity_ready").toBool()) return false;
    return status_signature_ready(s.value("name_sig")) && status_signature_ready(s.value("job_sig"));
}

QVariantMap status_identity(const QVariant& snapshot) {
    if (!status_snapshot_ready(snapshot)) return {};
    const QVariantMap s = snapshot.toMap();
    return {{"hwnd", s.value("hwnd")},
            {"preset", s.value("live_preset_slot", 0)},
            {"name_sig", s.value("name_sig")},
            {"job_sig", s.value("job_sig")}};
}

bool status_auto_pause_matches_resume_snapshot(const QVariant& snapshot,
                                                const QVariantMap& reference) {
    if (reference.isEmpty() || !status_snapshot_ready(snapshot)) return false;
    if (!status_signature_ready(reference.value("name_sig")) ||
        !status_signature_ready(reference.value("job_sig")))
        return false;
    const QVariantMap s = snapshot.toMap();
    return status_auto_pause_sig_score(s.value("name_sig"), reference.value("name_sig")) >= 0.98 &&
           status_auto_pause_sig_score(s.value("job_sig"), reference.value("job_sig")) >= 0.8;
}

}  // namespace velmora
