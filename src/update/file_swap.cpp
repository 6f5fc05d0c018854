#include "update/file_swap.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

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
fs::path backup_root(const fs::path& target) { return state_dir(target) / "backup"; }

// Copies `from` to `to` through a temporary name, so `to` is always whole.
bool copy_whole(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::create_directories(to.parent_path(), ec);
    if (ec) return false;
    fs::path tmp = to;
    tmp += NEW_SUFFIX;
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    fs::rename(tmp, to, ec);
    if (ec) {
        std::error_code ignore;
        fs::remove(tmp, ignore);
        return false;
    }
    return true;
}

struct Step {
    char kind;  // 'R' replaced (a backup exists), 'A' added
    std::string rel;
};

std::vector<Step> read_journal(const fs::path& target) {
    std::vector<Step> steps;
    std::ifstream in(journal_path(target), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 3 || line[1] != ' ') continue;
        steps.push_back({line[0], line.substr(2)});
    }
    return steps;
}

void undo(const fs::path& target, const std::vector<Step>& steps) {
    std::error_code ec;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const fs::path dest = target / from_utf8(it->rel);
        fs::path tmp = dest;
        tmp += NEW_SUFFIX;
        fs::remove(tmp, ec);
        if (it->kind == 'R') {
            const fs::path saved = backup_root(target) / from_utf8(it->rel);
            if (fs::exists(saved, ec)) copy_whole(saved, dest, ec);
        } else if (it->kind == 'A') {
            fs::remove(dest, ec);
        }
    }
    fs::remove_all(state_dir(target), ec);
}
}  // namespace

fs::path state_dir(const fs::path& target) { return target / STATE_DIR; }

std::string install_tree(const fs::path& source, const fs::path& target, const fs::path& last,
                         const std::function<void(std::size_t)>& after_file) {
    std::error_code ec;
    if (fs::exists(journal_path(target), ec)) roll_back_interrupted(target);
    fs::remove_all(state_dir(target), ec);
    fs::create_directories(backup_root(target), ec);
    if (ec) return "cannot create the backup folder: " + ec.message();

    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), source, ec));
    }
    if (ec) return "cannot list the new program's files: " + ec.message();
    std::sort(files.begin(), files.end());
    const auto last_it = std::find(files.begin(), files.end(), last);
    if (last_it != files.end()) std::rotate(last_it, last_it + 1, files.end());

    std::ofstream journal(journal_path(target), std::ios::binary | std::ios::trunc);
    std::vector<Step> done;
    auto fail = [&](const std::string& why) {
        journal.close();
        undo(target, read_journal(target));
        return why;
    };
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
        // The journal line is on disk before the file changes, so a kill after
        // this point is undone on the next start.
        journal << step.kind << ' ' << step.rel << '\n';
        journal.flush();
        if (!journal) return fail("cannot write the update journal");
        if (!copy_whole(source / rel, dest, ec))
            return fail("cannot install " + rel_text + ": " + ec.message());
        fs::permissions(dest, fs::status(source / rel, ec).permissions(), ec);
        ec.clear();
        if (after_file) after_file(++count);
    }
    journal.close();
    // The journal's removal is the commit point: from here on the new version stays.
    fs::remove(journal_path(target), ec);
    if (ec) return fail("cannot finish the update: " + ec.message());
    fs::remove_all(state_dir(target), ec);
    return {};
}

bool roll_back_interrupted(const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(journal_path(target), ec)) {
        // A finished install may leave its backups behind if the clean-up was cut short.
        if (fs::exists(state_dir(target), ec)) fs::remove_all(state_dir(target), ec);
        return false;
    }
    undo(target, read_journal(target));
    return true;
}

}  // namespace velmora::file_swap
