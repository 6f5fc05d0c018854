#pragma once

#include "base/rounding.h"

#include <QString>

namespace velmora {

// view_scale / 100, clamped to 0.5-2.0; an unreadable one counts as 100.
double view_scale_factor();

// A stored size of the view ("view_tile", "view_time_font"; default_value for
// any other key) times the view scale, rounded half to even.
int vget(const QString& key, double default_value);

// Triangle wave between alpha_min and alpha_max over period_ms (alpha_max when
// the period is 0 or less), rounded half to even.
int pulse_wave(qint64 elapsed_ms, qint64 period_ms, int alpha_min, int alpha_max);


}  // namespace velmora
