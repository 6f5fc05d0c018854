#pragma once

#include <QLockFile>
#include <QString>

namespace velmora {

// One copy of the program per data folder: two copies undo each other's saves
// of config.json, double every alert and end each other's helpers.
class SingleCopyLock {
  public:
    explicit SingleCopyLock(const QString& data_dir);
    SingleCopyLock(const SingleCopyLock&) = delete;
    SingleCopyLock& operator=(const SingleCopyLock&) = delete;

    // Takes the lock unless a live copy holds it; the lock a crashed copy
    // left behind is taken over. True while this process holds it.
    bool try_take();
    // Another running copy holds the lock (not merely a folder we cannot lock).
    bool held_elsewhere() const;
    // The process id of the copy that holds the lock; 0 when unknown.
    quint32 holder_pid() const;

  private:
    QLockFile file_;
};

// Where the running copy of a data folder listens for a later start, the same
// name for every start of that folder and distinct for every other folder.
QString single_copy_channel_name(const QString& data_dir);

// What a start that found another copy running did about it.
enum class LaterStart {
    Shown,     // the running copy showed its settings window
    NoAnswer,  // it did not answer in time; this start ends all the same
    TookOver,  // it ended meanwhile: this start is now the one copy
};

// For a start that found the lock held: asks the running copy to show its
// settings window, waiting up to wait_ms for it to listen (it may still be
// starting). Writes nothing.
LaterStart hand_over_to_running_copy(SingleCopyLock& lock, const QString& data_dir, int wait_ms);

}  // namespace velmora
