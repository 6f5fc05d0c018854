#pragma once

#include <QVariant>
#include <QVariantMap>

namespace velmora {

// A name/job pixel signature is usable: positive size, at least 3 set pixels,
// exactly h rows of exactly w characters.
bool status_signature_ready(const QVariant& sig);

// Best intersection-over-union of a's set pixels with b's moved by up to
// max_shift in each direction; 0.0 when either is not ready or empty.
double status_auto_pause_sig_score(const QVariant& a, const QVariant& b, int max_shift = 2);

// A live status snapshot carries a readable identity.
bool status_snapshot_ready(const QVariant& snapshot);

// {hwnd, preset, name_sig, job_sig} of a ready snapshot, else empty.
QVariantMap status_identity(const QVariant& snapshot);

// The snapshot shows the same character as the reference identity.
bool status_auto_pause_matches_resume_snapshot(const QVariant& snapshot,
                                                const QVariantMap& reference);

}  // namespace velmora
