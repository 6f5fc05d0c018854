#pragma once

#include <QPoint>
#include <QString>
#include <QVariantMap>

namespace velmora::status_embed {

// What one capture of the game showed. Values read are digit texts; a value
// that could not be read (or, for AP, is not shown) is "-".
struct StatusReadout {
    bool found = false;  // the status window was located
    int scale = 0;       // 1 = 2k interface, 2 = 4k
    QPoint origin;       // the window's top-left corner in the capture
    QString hp = QStringLiteral("-");  // "current/maximum"
    QString sp = QStringLiteral("-");
    QString ap = QStringLiteral("-");
    QString base_lv = QStringLiteral("-");
    QString job_lv = QStringLiteral("-");
    QString wt = QStringLiteral("-");  // "current/maximum" as the client draws it
    QString zeny = QStringLiteral("-");
    QVariantMap name_sig;
    QVariantMap job_sig;

    bool operator==(const StatusReadout&) const = default;

    // Both signatures carry enough ink to tell characters apart.
    bool identity_ready() const;
    // "99/70", or "-" when either level is unknown.
    QString lv() const;
};

}  // namespace velmora::status_embed
