#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace velmora {

// The service's Sec-MS-GEC token (version 2) for a Unix time in seconds.
QString speech_gec_token(qint64 unix_seconds, const QString& trusted_client_token);

// Process-wide correction (seconds) between the service's clock and ours,
// learnt from a refused handshake; shared by every worker.
qint64 speech_clock_skew_s();
void add_speech_clock_skew_s(qint64 delta);
void reset_speech_clock_skew();

}  // namespace velmora
