#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace velmora {

// One background thread that puts JSON texts on the disk crash-safely (temp
// file, flush, fsync, rename, backup), in the order they were handed in.
// Forcing a file to the disk takes tens of milliseconds; the UI thread only
// serialises and hands the text over. A newer text for a file replaces one
// that is still waiting, so a burst of edits costs one or two writes.
class JsonWriter {
public:
    using ErrorHandler = std::function<void(const QString& path, const std::string& error)>;
    // Does one write; the error text, empty on success.
    using WriteFn = std::function<std::string(const QString& path, const std::string& text,
                                              const QString& backup_path)>;

    // `write` defaults to the crash-safe file write.
    explicit JsonWriter(WriteFn write = {});
    // Finishes every queued write before the thread ends.
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Queues a write and returns at once. `backup_path` empty: no backup.
    void submit(const QString& path, std::string text, const QString& backup_path);
    // Queues a write after everything queued before and waits for it; the
    // error text, empty on success.
    std::string write_and_wait(const QString& path, std::string text, const QString& backup_path);
    // Returns once every queued write has been done.
    void wait_idle();
    // Drains the queue and ends the thread; later writes run on the caller's thread.
    void stop();

    // Failed queued writes: they go to the handler (standard error by default)
    // on the writer thread, and are counted here.
    void set_error_handler(ErrorHandler handler);
    int failed_writes() const;
    std::string last_error() const;
    // Writes waiting to start.
    int queued() const;

private:
    struct Job {
        QString path;
        std::string text;
        QString backup_path;
        std::uint64_t ticket = 0;
        bool waited_for = false;  // a caller waits for exactly this content
    };

    std::uint64_t enqueue(Job job);
    void run();
    void report_failure(const Job& job, const std::string& error);

    mutable std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable job_done_;
    std::deque<Job> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    bool stopped_ = false;
    std::uint64_t next_ticket_ = 0;
    std::map<std::uint64_t, std::string> waited_results_;
    int failed_writes_ = 0;
    std::string last_error_;
    ErrorHandler error_handler_;
    WriteFn write_;
    std::thread thread_;
};

// The process's one writer; every JSON file of the program goes through it.
JsonWriter& json_writer();

}  // namespace velmora
