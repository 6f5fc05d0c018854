/*
 * Runs file writes one at a time on a background thread fed by a queue under mutex_. enqueue
 * numbers a job, starts the thread on first use and wakes it; run writes with the lock released
 * and then signals job_done_, on which write_and_wait and wait_idle sleep. The result of a waited
 * job comes back through waited_results_ under its ticket, while failures of other jobs go to
 * report_failure. Once stop() has set stopping_, enqueue writes on the caller's thread.
 */
#include "config/json_writer.h"

#include "config/json_file_write.h"

#include <iostream>

namespace velmora {

JsonWriter::JsonWriter(WriteFn write)
    : error_handler_([](const QString& path, const std::string& error) {
          std::cerr << "velmora: saving " << path.toStdString() << " failed: " << error
                    << std::endl;
      }),
      write_(write ? std::move(write) : WriteFn(write_json_text_now)) {}

JsonWriter::~JsonWriter() { stop(); }

std::uint64_t JsonWriter::enqueue(Job job) {
    std::unique_lock lock(mutex_);
    job.ticket = ++next_ticket_;
    const std::uint64_t ticket = job.ticket;
    if (stopping_) {
        // The thread is gone or going (program exit): write on the caller's thread.
        lock.unlock();
        const std::string error = write_(job.path, job.text, job.backup_path);
        lock.lock();
        // Stored before write_and_wait starts waiting, so its condition is already true and no
        // signal is needed.
        if (job.waited_for)
            waited_results_[ticket] = error;
        else if (!error.empty()) {
            // report_failure takes mutex_ itself, and the mutex is not recursive.
            lock.unlock();
            report_failure(job, error);
        }
        return ticket;
    }
    // Only the newest content of a file matters: it takes the place of an
    // older one still waiting (never of one a caller waits for).
    if (!queue_.empty() && queue_.back().path == job.path && !queue_.back().waited_for) {
        queue_.back() = std::move(job);
    } else {
        queue_.push_back(std::move(job));
    }
    // Started under the lock, so two callers cannot both start it.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    work_ready_.notify_one();
    return ticket;
}

void JsonWriter::submit(const QString& path, std::string text, const QString& backup_path) {
    enqueue(Job{path, std::move(text), backup_path, 0, false});
}

std::string JsonWriter::write_and_wait(const QString& path, std::string text,
                                       const QString& backup_path) {
    const std::uint64_t ticket = enqueue(Job{path, std::move(text), backup_path, 0, true});
    std::unique_lock lock(mutex_);
    job_done_.wait(lock, [&] { return waited_results_.count(ticket) > 0; });
    std::string error = std::move(waited_results_[ticket]);
    waited_results_.erase(ticket);
    return error;
}

void JsonWriter::wait_idle() {
    std::unique_lock lock(mutex_);
    // Both parts are needed: the queue is already empty while its last job is still being written.
    job_done_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void JsonWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopping_ = true;
    }
    work_ready_.notify_all();
    // Joined without the lock, which run() needs in order to finish. No new thread can start
    // meanwhile, because stopping_ is set.
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    stopped_ = true;
}

void JsonWriter::set_error_handler(ErrorHandler handler) {
    std::lock_guard lock(mutex_);
    error_handler_ = std::move(handler);
}

int JsonWriter::failed_writes() const {
    std::lock_guard lock(mutex_);
    return failed_writes_;
}

int JsonWriter::queued() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

std::string JsonWriter::last_error() const {
    std::lock_guard lock(mutex_);
    return last_error_;
}

void JsonWriter::report_failure(const Job& job, const std::string& error) {
    ErrorHandler handler;
    {
        std::lock_guard lock(mutex_);
        ++failed_writes_;
        last_error_ = error;
        handler = error_handler_;
    }
    // Called on a copy and without the lock, so the handler may query the writer. It must not call
    // wait_idle() from the writer thread, where busy_ is still set.
    if (handler) handler(job.path, error);
}

void JsonWriter::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            work_ready_.wait(lock, [&] { return !queue_.empty() || stopping_; });
            if (queue_.empty()) return;  // stopping, and everything is written
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        const std::string error = write_(job.path, job.text, job.backup_path);
        if (!error.empty() && !job.waited_for) report_failure(job, error);
        {
            std::lock_guard lock(mutex_);
            if (job.waited_for) waited_results_[job.ticket] = error;
            busy_ = false;
        }
        // Wakes all waiters, since they wait for different tickets or for idleness.
        job_done_.notify_all();
    }
}

JsonWriter& json_writer() {
    // Built on first use; its destructor drains the queue at normal program exit.
    static JsonWriter writer;
    return writer;
}

}  // namespace velmora
