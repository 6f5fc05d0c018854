#include "update/file_swap.h"

#include "update/file_names.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace velmora::file_swap {

namespace {
constexpr const char* STATE_DIR = ".velmora_update";
constexpr const char* NEW_SUFFIX = ".velmora-new";

std::string utf8(const fs::path& p) {
    const std::u8string s = p.generic_u8string();
    return std::string(s.begin(), s.end());
}
fs::path from_utf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

fs::path journal_path(const fs::path& target) { return state_dir(target) / "journal"; }
// The files the last install put in place, so the next one can remove those
// its version no longer has (and never a file the player put there).
fs::path file_list_path(const fs::path& target) { return target / ".velmora_files"; }
fs::path new_file_list_path(const fs::path& target) { return state_dir(target) / "files"; }
fs::path backup_root(const fs::path& target) { return state_dir(target) / "backup"; }

// Puts a file's (or on POSIX a folder's) contents on the disk, so that a
// power cut after this point keeps them.
void sync_to_disk(const fs::path& p) {
#ifdef _WIN32
    HANDLE h = ::CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    ::FlushFileBuffers(h);
    ::CloseHandle(h);
#else
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#endif
}

// Copies `from` to `to` through a temporary name, so `to` is always whole.
// `check` looks at the copy before it takes the real name; its refusal leaves
// `to` untouched and lands in `refused`.
bool copy_whole(const fs::path& from, const fs::path& to, std::error_code& ec,
                const std::function<std::string(const fs::path&)>& check = {},
                std::string* refused = nullptr) {
    fs::create_directories(to.parent_path(), ec);
    if (ec) return false;
    fs::path tmp = to;
    tmp += NEW_SUFFIX;
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    sync_to_disk(tmp);
    if (check) {
        if (std::string why = check(tmp); !why.empty()) {
            std::error_code ignore;
            fs::remove(tmp, ignore);
            if (refused) *refused = why;
            return false;
        }
    }
    fs::rename(tmp, to, ec);
    if (ec) {
        std::error_code ignore;
        fs::remove(tmp, ignore);
        return false;
    }
    sync_to_disk(to.parent_path());
    return true;
}

// Journal lines are "<kind> <path>" with every byte that could end or bend a
// line (controls, blanks, "%") written as %XX, so any name reads back whole.
std::string escape(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f || c == '%') {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

bool unescape(const std::string& s, std::string& out) {
    out.clear();
    const auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c <= 0x20 || c == 0x7f) return false;
        if (c != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return false;
        const int hi = value(s[i + 1]), lo = value(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

struct Step {
    char kind;  // 'R' replaced or 'D' dropped (a backup exists), 'A' added
    std::string rel;
};

// A line that does not read back is kept as an unusable step: the undo then
// stays incomplete instead of guessing.
std::vector<Step> read_journal(const fs::path& target) {
    std::vector<Step> steps;
    std::ifstream in(journal_path(target), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        Step step{'?', {}};
        if (line.size() >= 3 && line[1] == ' ' && (line[0] == 'R' || line[0] == 'A' || line[0] == 'D') &&
            unescape(line.substr(2), step.rel))
            step.kind = line[0];
        steps.push_back(step);
    }
    return steps;
}

// Undoes `steps`, last first. Every step is tried; the state folder with the
// journal and the backups is removed only when all of them were undone, so a
// failed one is retried at the next start. Returns what could not be undone.
std::string undo(const fs::path& target, const std::vector<Step>& steps) {
    std::string failed;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        std::error_code ec;
        // A name from the journal is trusted no more than one from an archive.
        if (it->kind == '?') {
            failed += failed.empty() ? "" : ", ";
            failed += "an unreadable journal entry";
            continue;
        }
        if (!file_names::safe_relative_name(it->rel) ||
            file_names::reserved_for_the_installed_copy(it->rel)) {
            failed += failed.empty() ? "" : ", ";
            failed += "a journal entry that is not the program's to change (" + escape(it->rel) + ")";
            continue;
        }
        const fs::path dest = target / from_utf8(it->rel);
        fs::path tmp = dest;
        tmp += NEW_SUFFIX;
        fs::remove(tmp, ec);
        ec.clear();
        if (it->kind == 'R' || it->kind == 'D') {
            const fs::path saved = backup_root(target) / from_utf8(it->rel);
            if (!copy_whole(saved, dest, ec)) {
                failed += failed.empty() ? "" : ", ";
                failed += it->rel + " (" + ec.message() + ")";
            }
        } else {
            fs::remove(dest, ec);
            if (ec) {
                failed += failed.empty() ? "" : ", ";
                failed += it->rel + " (" + ec.message() + ")";
            }
        }
    }
    std::error_code ec;
    if (failed.empty()) fs::remove_all(state_dir(target), ec);
    return failed;
}

void append_journal(const fs::path& target, const Step& step, std::error_code& ec) {
    std::ofstream journal(journal_path(target), std::ios::binary | std::ios::app);
    journal << step.kind << ' ' << escape(step.rel) << '\n';
    journal.close();
    if (!journal) {
        ec = std::make_error_code(std::errc::io_error);
        return;
    }
    sync_to_disk(journal_path(target));
}
}  // namespace

fs::path state_dir(const fs::path& target) { return target / STATE_DIR; }
fs::path staging_dir(const fs::path& target) { return target / ".velmora_staging"; }

std::string install_tree(const fs::path& source, const fs::path& target, const fs::path& last,
                         const std::function<void(std::size_t)>& after_file) {
    if (std::string err = install_tree_uncommitted(source, target, last, after_file); !err.empty())
        return err;
    return commit(target);
}

std::string install_tree_uncommitted(const fs::path& source, const fs::path& target,
                                     const fs::path& last,
                                     const std::function<void(std::size_t)>& after_file,
                                     const InstallChecks& checks) {
    std::error_code ec;
    std::string left;
    if (roll_back_interrupted(target, &left) && !left.empty())
        return "an earlier update is not fully undone yet (" + left + ")";
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), source, ec));
    }
    if (ec) return "cannot list the new program's files: " + ec.message();
    // Every name is checked before the first file changes.
    for (const fs::path& rel : files) {
        const std::string rel_text = utf8(rel);
        if (!file_names::safe_relative_name(rel_text))
            return "the new version holds a file name that cannot be installed: " + escape(rel_text);
        if (file_names::reserved_for_the_installed_copy(rel_text))
            return "the new version would write into the player's data: " + rel_text;
    }
    if (checks.names) {
        std::vector<std::string> names;
        for (const fs::path& rel : files) names.push_back(utf8(rel));
        if (std::string why = checks.names(names); !why.empty()) return why;
    }
    fs::remove_all(state_dir(target), ec);
    fs::create_directories(backup_root(target), ec);
    if (ec) return "cannot create the backup folder: " + ec.message();
    std::sort(files.begin(), files.end());
    const auto last_it = std::find(files.begin(), files.end(), last);
    if (last_it != files.end()) std::rotate(last_it, last_it + 1, files.end());

    auto fail = [&](const std::string& why) {
        const std::string left = undo(target, read_journal(target));
        if (left.empty()) return why + "; the installed program was left as it was";
        return why + "; these could not be put back yet and are retried at the next start: " + left;
    };
    // What the previous version had and this one does not goes, with a backup.
    {
        std::vector<std::string> now;
        for (const fs::path& rel : files) now.push_back(utf8(rel));
        std::ofstream list(new_file_list_path(target), std::ios::binary | std::ios::trunc);
        for (const std::string& n : now) list << escape(n) << '\n';
        list.close();
        if (!list) return fail("cannot write the list of installed files");
        std::ifstream old(file_list_path(target), std::ios::binary);
        std::string line, rel_text;
        while (std::getline(old, line)) {
            if (!unescape(line, rel_text) || !file_names::safe_relative_name(rel_text) ||
                file_names::reserved_for_the_installed_copy(rel_text) ||
                std::find(now.begin(), now.end(), rel_text) != now.end())
                continue;
            const fs::path rel = from_utf8(rel_text);
            if (!fs::is_regular_file(target / rel, ec)) continue;
            if (!copy_whole(target / rel, backup_root(target) / rel, ec))
                return fail("cannot back up " + rel_text + ": " + ec.message());
            append_journal(target, {'D', rel_text}, ec);
            if (ec) return fail("cannot write the update journal");
            if (!fs::remove(target / rel, ec) || ec)
                return fail("cannot remove " + rel_text + ": " + ec.message());
        }
    }
    std::size_t count = 0;
    for (const fs::path& rel : files) {
        const fs::path dest = target / rel;
        const std::string rel_text = utf8(rel);
        Step step{'A', rel_text};
        if (fs::exists(dest, ec)) {
            if (!copy_whole(dest, backup_root(target) / rel, ec))
                return fail("cannot back up " + rel_text + ": " + ec.message());
            step.kind = 'R';
        }
        // The journal line is on the disk before the file changes, so a kill
        // or a power cut after this point is undone on the next start.
        append_journal(target, step, ec);
        if (ec) return fail("cannot write the update journal");
        std::string refused;
        std::function<std::string(const fs::path&)> check;
        if (checks.copied)
            check = [&](const fs::path& copy) { return checks.copied(rel_text, copy); };
        if (!copy_whole(source / rel, dest, ec, check, &refused))
            return fail(refused.empty() ? "cannot install " + rel_text + ": " + ec.message()
                                        : refused);
        fs::permissions(dest, fs::status(source / rel, ec).permissions(), ec);
        ec.clear();
        if (after_file) after_file(++count);
    }
    return {};
}

std::string commit(const fs::path& target) {
    std::error_code ec;
    // The journal's removal is the commit point: from here on the new version stays.
    fs::remove(journal_path(target), ec);
    if (ec) {
        const std::string left = undo(target, read_journal(target));
        return "cannot finish the update: " + ec.message() +
               (left.empty() ? "; the installed program was left as it was"
                             : "; these could not be put back yet: " + left);
    }
    fs::rename(new_file_list_path(target), file_list_path(target), ec);
    sync_to_disk(target);
    fs::remove_all(state_dir(target), ec);
    return {};
}

namespace {
fs::path health_path(const fs::path& target) { return state_dir(target) / "started"; }
}  // namespace

void report_healthy_start(const fs::path& target) {
    if (!rollback_pending(target)) return;
    std::ofstream(health_path(target), std::ios::binary) << "ok\n";
    sync_to_disk(health_path(target));
}

bool healthy_start_reported(const fs::path& target) {
    std::error_code ec;
    return fs::exists(health_path(target), ec);
}

void forget_healthy_start(const fs::path& target) {
    std::error_code ec;
    fs::remove(health_path(target), ec);
}

bool roll_back_interrupted(const fs::path& target, std::string* not_undone) {
    std::error_code ec;
    if (!fs::exists(journal_path(target), ec)) {
        // A finished install may leave its backups behind if the clean-up was cut short.
        if (fs::exists(state_dir(target), ec)) fs::remove_all(state_dir(target), ec);
        return false;
    }
    const std::string left = undo(target, read_journal(target));
    if (not_undone) *not_undone = left;
    return true;
}

bool rollback_pending(const fs::path& target) {
    std::error_code ec;
    return fs::exists(journal_path(target), ec);
}

namespace {
// Beside the state folder, not in it: the state folder comes and goes.
fs::path lock_path(const fs::path& target) { return target / ".velmora_update.lock"; }
}  // namespace

std::unique_ptr<InstallLock> InstallLock::try_take(const fs::path& target) {
#ifdef _WIN32
    HANDLE h = ::CreateFileW(lock_path(target).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    std::unique_ptr<InstallLock> lock(new InstallLock);
    lock->handle_ = reinterpret_cast<std::intptr_t>(h);
    return lock;
#else
    const int fd = ::open(lock_path(target).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<InstallLock> lock(new InstallLock);
    lock->handle_ = fd;
    return lock;
#endif
}

InstallLock::~InstallLock() {
#ifdef _WIN32
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
    ::close(int(handle_));
#endif
}

bool roll_back_unless_installing(const fs::path& target) {
    if (!rollback_pending(target)) return false;
    const auto lock = InstallLock::try_take(target);
    if (!lock) return false;
    return roll_back_interrupted(target);
}

}  // namespace velmora::file_swap
