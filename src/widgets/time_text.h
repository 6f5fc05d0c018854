#pragma once

#include <QString>
#include <optional>

namespace velmora {

// Whole seconds as "M:SS" (minutes unbounded); negative values show as "0:00".
QString fmt_ms(int seconds);

// Seconds of an "M:SS" or "H:MM:SS" text, or nothing when it is not a valid time.
// A leading minus sign is refused: a typed negative time would be stored and
// later shown as "0:00", which hides the mistake.
std::optional<int> parse_ms(const QString& text);

// Whole seconds as "H:MM:SS"; negative values show as "0:00:00".
QString fmt_hms(int seconds);

// Lenient reading of a start value: "M:SS" or "H:MM:SS" without range checks,
// never below 0; anything else through parse_ms, unreadable text gives 0.
int parse_time_lenient(const QString& text);

}  // namespace velmora
