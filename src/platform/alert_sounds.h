#pragma once

// Short sound files played by the platform itself, where Qt Multimedia cannot
// play them. Std types only.

#include <memory>
#include <string>

namespace velmora::platform {

class AlertSounds {
  public:
    virtual ~AlertSounds() = default;
    // Starts a file at volume 0-100 on a stream of its own. Returns the
    // sound's id (> 0), or 0 with the reason in `error` when it cannot play.
    virtual int play(const std::wstring& path, int volume_pct, std::string& error) = 0;
    // Length of a playing sound in ms (0 for an unknown id).
    virtual int length_ms(int id) const = 0;
    // Whether the sound played to its end (true for an unknown id). Polled
    // from the thread that plays.
    virtual bool finished(int id) const = 0;
    // Stops the sound at once and forgets it.
    virtual void stop(int id) = 0;
};

// The platform's own alert player; nullptr where Qt Multimedia plays sounds.
std::unique_ptr<AlertSounds> create_alert_sounds();

}  // namespace velmora::platform
