#include "status_readout.h"

namespace velmora::status_embed {

namespace {
bool signature_usable(const QVariantMap& sig) {
    return sig.value("w").toInt() > 0 && sig.value("h").toInt() > 0 &&
           sig.value("ink").toInt() >= 3;
}
}  // namespace

bool StatusReadout::identity_ready() const {
    return found && signature_usable(name_sig) && signature_usable(job_sig);
}

QString StatusReadout::lv() const {
    if (base_lv == QLatin1String("-") || job_lv == QLatin1String("-")) return QStringLiteral("-");
    return base_lv + QLatin1Char('/') + job_lv;
}

}  // namespace velmora::status_embed
