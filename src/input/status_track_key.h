#pragma once

#include <QString>

namespace velmora {

// The status-track key: "track_toggle_key" of the status component's
// status_config.json in the data folder, normalised; "CapsLock" when the file
// is missing or unreadable or the value is empty. Re-read at every call.
QString get_status_track_toggle_key();

}  // namespace velmora
