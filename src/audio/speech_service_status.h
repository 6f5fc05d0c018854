#pragma once

#include <QObject>

namespace velmora {

// Whether the online voice answered the last spoken request. A failure starts a
// streak that lasts until a request is spoken again; the sound dialog shows it
// and the error output names only the streak's first failure. UI thread only.
class SpeechServiceStatus : public QObject {
    Q_OBJECT
  public:
    static SpeechServiceStatus& instance();

    bool reachable() const { return reachable_; }
    // Records a failed request; true when it starts a failure streak.
    bool note_failed();
    // Records a spoken request; ends a failure streak.
    void note_spoken();

  signals:
    void reachable_changed(bool reachable);

  private:
    SpeechServiceStatus() = default;
    bool reachable_ = true;
};

}  // namespace velmora
