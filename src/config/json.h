#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace velmora {

// Keeps insertion order, so config.json keeps the order its keys were added in.
using Json = nlohmann::ordered_json;

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

}  // namespace velmora
