#include "audio/speech_service_status.h"

namespace velmora {

SpeechServiceStatus& SpeechServiceStatus::instance() {
    static SpeechServiceStatus* status = new SpeechServiceStatus;  // lives as long as the process
    return *status;
}

bool SpeechServiceStatus::note_failed() {
    if (!reachable_) return false;
    reachable_ = false;
    emit reachable_changed(false);
    return true;
}

void SpeechServiceStatus::note_spoken() {
    if (reachable_) return;
    reachable_ = true;
    emit reachable_changed(true);
}

}  // namespace velmora
