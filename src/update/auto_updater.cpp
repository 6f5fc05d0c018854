#include "update/auto_updater.h"

#include "base/app_paths.h"
#include "base/clock.h"
#include "base/constants.h"
#include "config/config_owner.h"
#include "update/file_swap.h"
#include "update/self_update.h"
#include "update/signature_check.h"
#include "update/update_http.h"
#include "update/update_files.h"
#include "update/update_installer.h"
#include "update/update_ui.h"
#include "update/version_logic.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

namespace velmora {

namespace {
const QString TITLE = QStringLiteral("업데이트");
// A version text is a few bytes; anything longer is not one.
constexpr qint64 MAX_TEXT_BYTES = 4096;
constexpr qint64 MAX_CHANGELOG_BYTES = 256 * 1024;

// The one check or install of the whole process: every press of "업데이트"
// makes an updater of its own, and two of them must not prompt or install
// side by side.
const AutoUpdater* g_active = nullptr;

QStringList stored_servers() {
    const UpdateState u = config().model().update;
    return read_base_urls(u.base_urls, u.base_url);
}
}  // namespace

AutoUpdater::AutoUpdater(QObject* app, QObject* parent)
    : QObject(parent ? parent : app),
      base_urls_(stored_servers()),
      base_url_(base_urls_.value(0)),
      local_version_(APP_VERSION.trimmed()),
      ui_(std::make_shared<DialogUpdateUi>()),
      http_(new UpdateHttp(this)),
      running_executable_(QCoreApplication::applicationFilePath()),
      public_key_(publisher_public_key()),
      blocker_(self_update_blocker(public_key_, paths().BASE)) {}

void AutoUpdater::set_public_key(const QByteArray& key) {
    public_key_ = key;
    blocker_ = self_update_blocker(public_key_, paths().BASE);
}

AutoUpdater::~AutoUpdater() {
    if (g_active == this) g_active = nullptr;
}

void AutoUpdater::set_ui(std::shared_ptr<UpdateUi> ui) { ui_ = std::move(ui); }

void AutoUpdater::set_time_outs(int text_ms, int archive_idle_ms, int archive_floor_ms) {
    text_timeout_ms_ = text_ms;
    archive_idle_timeout_ms_ = archive_idle_ms;
    archive_floor_ms_ = archive_floor_ms;
}

void AutoUpdater::check_and_run(QWidget* parent, bool force) {
    if (running_) return;  // one check at a time
    if (g_active) {
        // Another updater is at work: this request ends at once, quietly.
        QTimer::singleShot(0, this, [this] { emit finished(); });
        return;
    }
    g_active = this;
    running_ = true;
    parent_ = parent;
    force_ = force;
    // A copy that cannot replace itself asks no server: it could not install
    // what it found. The button says at once where its updates come from; the
    // automatic check stays silent.
    if (!blocker_.isEmpty()) {
        if (force_) ui_->information(parent_, TITLE, blocker_);
        QTimer::singleShot(0, this, [this] { end(); });
        return;
    }
    // Download folders are leftovers once no updater holds the program folder
    // (on Windows an updater cannot delete its own folder while it runs).
    const std::filesystem::path base(QFileInfo(running_executable_).absolutePath().toStdU16String());
    if (const auto lock = file_swap::InstallLock::try_take(base)) {
        remove_stale_update_folders(QDir::tempPath(), clock::wall_ms(), 0);
        const QString staging = QString::fromStdU16String(file_swap::staging_dir(base).u16string());
        remove_stale_update_folders(staging, clock::wall_ms(), 0);
        QDir().rmdir(staging);  // only when empty
    }
    fetch_newest(update_candidates(base_url_, base_urls_), 0, Newest{},
                 [this](const Newest& n) { on_newest(n); });
}

void AutoUpdater::fetch_newest(const QStringList& candidates, int index, Newest acc,
                               std::function<void(const Newest&)> done) {
    if (index >= candidates.size()) {
        if (acc.best_index >= 0) base_url_ = candidates[acc.best_index];
        done(acc);
        return;
    }
    http_->fetch(candidates[index] + QStringLiteral("version.txt"), text_timeout_ms_, MAX_TEXT_BYTES,
                 [this, candidates, index, acc, done](const FetchResult& r) mutable {
                     if (!r.ok) {
                         acc.last_failure = r.error;
                     } else {
                         const QString v = decode_server_text(r.body);
                         if (!v.isEmpty() && !plausible_version_text(v)) {
                             acc.last_failure = QStringLiteral("버전 정보가 올바르지 않습니다.");
                         } else if (!v.isEmpty() &&
                                    (acc.best_index < 0 || is_newer_version(v, acc.version))) {
                             acc.version = v;
                             acc.best_index = index;
                         }
                     }
                     fetch_newest(candidates, index + 1, acc, done);
                 });
}

void AutoUpdater::on_newest(const Newest& n) {
    if (n.best_index < 0 && !n.last_failure.isEmpty()) {
        if (force_)
            ui_->warning(parent_, TITLE,
                         QStringLiteral("업데이트 확인에 실패했습니다.\n") + n.last_failure);
        return end();
    }
    const QString version = n.version;
    if (version.isEmpty()) {
        if (force_) ui_->warning(parent_, TITLE, QStringLiteral("업데이트 정보를 읽지 못했습니다."));
        return end();
    }
    if (!is_newer_version(version, local_version_)) {
        if (force_) ui_->information(parent_, TITLE, QStringLiteral("이미 최신 버전입니다."));
        return end();
    }
    if (!force_) {
        PromptSettings s;
        const UpdateState stored = config().model().update;
        s.skip_version = stored.skip_version;
        s.postpone_version = stored.postpone_version;
        s.postpone_until_s = stored.postpone_until;
        if (!should_prompt_automatically(version, local_version_, s, clock::wall_ms() / 1000))
            return end();
    }
    fetch_changelog(update_candidates(base_url_, base_urls_), 0,
                    [this, version](const QString& notes) { show_prompt(version, notes); });
}

void AutoUpdater::fetch_changelog(const QStringList& order, int index,
                                  std::function<void(const QString&)> done) {
    if (index >= order.size()) return done(QString());
    http_->fetch(order[index] + QStringLiteral("changelog.txt"), text_timeout_ms_,
                 MAX_CHANGELOG_BYTES, [this, order, index, done](const FetchResult& r) {
                     if (r.ok) return done(decode_server_text(r.body));
                     fetch_changelog(order, index + 1, done);
                 });
}

void AutoUpdater::show_prompt(const QString& version, const QString& changelog) {
    const QString choice = ui_->prompt(parent_, version, !force_, changelog);
    if (choice == QLatin1String("later")) {
        config().postpone_update(version, clock::wall_ms() / 1000 + UPDATE_POSTPONE_SECONDS);
        return end();
    }
    if (choice != QLatin1String("update")) return end();
    UpdateInstaller::Options o;
    o.text_timeout_ms = text_timeout_ms_;
    o.archive_idle_timeout_ms = archive_idle_timeout_ms_;
    o.archive_floor_ms = archive_floor_ms_;
    o.running_executable = running_executable_;
    o.installed_version = local_version_;
    o.public_key = public_key_;
    delete installer_;
    installer_ = new UpdateInstaller(http_, ui_.get(), o, this);
    installer_->download_and_apply(parent_, version, update_candidates(base_url_, base_urls_),
                                    [this](const QString& server) {
                                        if (!server.isEmpty()) base_url_ = server;
                                        end();
                                    });
}

void AutoUpdater::end() {
    running_ = false;
    if (g_active == this) g_active = nullptr;
    emit finished();
}

}  // namespace velmora
