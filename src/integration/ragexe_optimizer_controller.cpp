#include "integration/ragexe_optimizer_controller.h"

#include "base/app_paths.h"
#include "integration/helper_environment.h"
#include "platform/helper_process.h"
#include "platform/hidden_child_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

namespace velmora {

namespace {
constexpr int WATCH_INTERVAL_MS = 2000;
constexpr int MIN_WATCH_INTERVAL_MS = 500;
constexpr int CLEANUP_DELAY_MS = 3000;
constexpr int SHUTDOWN_WAIT_MS = 5000;
constexpr int START_WAIT_MS = 5000;
// An assigner not started by this controller gets as long as a shutdown gives
// one to put the system back; it is looked at every OTHER_POLL_MS meanwhile.
constexpr int OTHER_WAIT_MS = 5000;
constexpr int OTHER_POLL_MS = 100;
}  // namespace

RagexeOptimizerController::RagexeOptimizerController(QObject* parent) : QObject(parent) {
    watch_timer_.setInterval(WATCH_INTERVAL_MS);
    connect(&watch_timer_, &QTimer::timeout, this, &RagexeOptimizerController::watch_tick);
    cleanup_timer_.setSingleShot(true);
    cleanup_timer_.setInterval(CLEANUP_DELAY_MS);
    connect(&cleanup_timer_, &QTimer::timeout, this, &RagexeOptimizerController::cleanup);
    other_wait_.setInterval(OTHER_POLL_MS);
    connect(&other_wait_, &QTimer::timeout, this, &RagexeOptimizerController::other_wait_tick);
}

// A child still running when the controller goes is ended, never left unmanaged.
RagexeOptimizerController::~RagexeOptimizerController() {
    // A recovery pass is let finish: cut short, it would leave the backups for next time.
    if (recovery_ && is_running(recovery_)) recovery_->waitForFinished(SHUTDOWN_WAIT_MS);
    for (QProcess* p : {process_, retiring_.data(), recovery_.data()}) {
        if (!p) continue;
        p->disconnect(this);
        if (is_running(p)) {
            p->kill();
            p->waitForFinished(1000);
        }
    }
}

void RagexeOptimizerController::set_view_owner_hwnd_provider(std::function<quint64()> provider) {
    view_owner_hwnd_ = std::move(provider);
}

QString RagexeOptimizerController::program_path() const {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("ragexe_cpu_assigner.exe");
#else
    const QString name = QStringLiteral("ragexe_cpu_assigner");
#endif
    return join_path(join_path(paths().RES_BASE, QStringLiteral("optimizer_helper")), name);
}

QString RagexeOptimizerController::stop_file_path() const {
    return join_path(paths().DATA_CACHE_DIR, QStringLiteral("optimizer_helper.stop"));
}

QString RagexeOptimizerController::lock_file_path() const {
    return join_path(paths().DATA_CACHE_DIR, QStringLiteral("optimizer_helper.lock"));
}

bool RagexeOptimizerController::backups_left() const {
    for (const char* name : {"fast_ping_backup.json", "optimizer_power_backup.json", "optimizer_clients_backup.json"}) {
        if (QFileInfo::exists(join_path(paths().DATA_BACKUP_DIR, QString::fromLatin1(name)))) return true;
    }
    return false;
}

bool RagexeOptimizerController::recovery_running() const { return is_running(recovery_); }

// The headless assigner needs no runtime beyond the executable itself.
bool RagexeOptimizerController::is_available() const {
    const QFileInfo info(program_path());
    return info.isFile() && info.isExecutable();
}

void RagexeOptimizerController::set_watch_interval_ms(int ms) {
    watch_timer_.setInterval(std::max(MIN_WATCH_INTERVAL_MS, ms));
}

QVariantMap RagexeOptimizerController::snapshot() const {
    return {{QStringLiteral("available"), is_available()},
            {QStringLiteral("enabled"), enabled_ && (is_running(process_) || start_pending_)}};
}

bool RagexeOptimizerController::is_running(QProcess* p) { return p && p->state() != QProcess::NotRunning; }

void RagexeOptimizerController::start() {
    if ((enabled_ && is_running(process_)) || start_pending_) {
        emit stateChanged();
        return;
    }
    if (!is_available()) {
        enabled_ = false;
        emit stateChanged();
        return;
    }
    if (retiring_ && is_running(retiring_)) {
        // The stopped child still restores the system: start once it has ended.
        start_pending_ = true;
        enabled_ = true;
        emit stateChanged();
        return;
    }
    if (retiring_) {
        cleanup_timer_.stop();
        cleanup();  // it has ended: tidy up now so the timer cannot touch the new child
    }
    // One this controller does not manage (left by an earlier run of the
    // program, or a recovery pass) holds the system: it finishes first.
    if (const auto other = platform::instance_lock_holder(std::filesystem::path(lock_file_path().toStdWString()))) {
        wait_for_other(*other);
        emit stateChanged();
        return;
    }
    launch();
    emit stateChanged();
}

void RagexeOptimizerController::wait_for_other(qint64 pid) {
    start_pending_ = true;
    enabled_ = true;
    other_pid_ = pid;
    // A leftover assigner ends on the stop file, putting the system back first;
    // a recovery pass ends by itself.
    if (!(recovery_ && recovery_->processId() == pid)) write_stop_file(nullptr);
    other_waited_.start();
    other_wait_.start();
}

void RagexeOptimizerController::other_wait_tick() {
    if (!start_pending_) {
        other_wait_.stop();
        return;
    }
    const auto holder = platform::instance_lock_holder(std::filesystem::path(lock_file_path().toStdWString()));
    if (holder && other_waited_.elapsed() < OTHER_WAIT_MS) return;
    if (holder) platform::end_process(*holder);  // did not end in time; the next run's recovery makes good
    other_wait_.stop();
    start_pending_ = false;
    launch();
    emit stateChanged();
}

void RagexeOptimizerController::recover_leftovers() {
    if (!is_available() || !backups_left() || is_running(process_) || is_running(retiring_) || recovery_running())
        return;
    // A running assigner puts the system back itself as it ends.
    if (platform::instance_lock_holder(std::filesystem::path(lock_file_path().toStdWString()))) return;
    QProcess* p = make_assigner_process({QStringLiteral("--recover")});
    p->start();
    if (!p->waitForStarted(START_WAIT_MS)) {
        delete p;
        return;
    }
    recovery_ = p;
    connect(p, &QProcess::finished, p, &QObject::deleteLater);
}

QProcess* RagexeOptimizerController::make_assigner_process(const QStringList& arguments) {
    auto* p = new QProcess(this);
    p->setProgram(program_path());
    p->setArguments(arguments);
    p->setWorkingDirectory(paths().RES_BASE);
    p->setProcessEnvironment(helper_environment_with_view_owner(view_owner_hwnd_ ? view_owner_hwnd_() : 0));
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    platform::make_child_process_hidden(*p);
    return p;
}

bool RagexeOptimizerController::launch() {
    if (process_) {  // ended on its own, not yet seen by the watch tick
        process_->deleteLater();
        process_ = nullptr;
    }
    delete_stop_file();
    QProcess* p = make_assigner_process({QStringLiteral("--headless")});
    // Lets the child tell a stop request written for it, even before it got
    // going, from a stale stop file of an earlier run.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    p->setProperty("stop_token", token);
    QProcessEnvironment env = p->processEnvironment();
    env.insert(QStringLiteral("VELMORA_STOP_TOKEN"), token);
    p->setProcessEnvironment(env);
    p->start();
    if (!p->waitForStarted(START_WAIT_MS)) {
        delete p;
        process_ = nullptr;
        enabled_ = false;
        return false;
    }
    process_ = p;
    enabled_ = true;
    watch_timer_.start();
    return true;
}

void RagexeOptimizerController::stop() {
    enabled_ = false;
    start_pending_ = false;
    watch_timer_.stop();
    other_wait_.stop();
    write_stop_file(process_);
    if (process_) {
        if (retiring_) {
            // Only reachable if an earlier child outlived its own clean-up; end it now.
            retiring_->kill();
            retiring_->waitForFinished(1000);
            retiring_->deleteLater();
        }
        retiring_ = process_;
        process_ = nullptr;
        connect(retiring_, &QProcess::finished, this, &RagexeOptimizerController::on_retiring_finished);
    }
    cleanup_timer_.start();
    emit stateChanged();
}

void RagexeOptimizerController::on_retiring_finished() {
    if (!start_pending_) return;  // the clean-up runs on its timer as usual
    cleanup_timer_.stop();
    cleanup();
}

void RagexeOptimizerController::cleanup() {
    if (retiring_) {
        retiring_->disconnect(this);
        if (is_running(retiring_)) {
            retiring_->kill();
            retiring_->waitForFinished(1000);
        }
        retiring_->deleteLater();
        retiring_ = nullptr;
    }
    delete_stop_file();
    if (start_pending_) {
        start_pending_ = false;
        launch();
    }
    emit stateChanged();
}

void RagexeOptimizerController::watch_tick() {
    if (!enabled_) {
        emit stateChanged();
        return;
    }
    if (!process_) {
        enabled_ = false;
        watch_timer_.stop();
        emit stateChanged();
        return;
    }
    // Polls the exit status; a child that cannot be asked counts as ended.
    process_->waitForFinished(0);
    if (!is_running(process_)) {
        enabled_ = false;
        watch_timer_.stop();
        process_->deleteLater();
        process_ = nullptr;
    }
    emit stateChanged();
}

void RagexeOptimizerController::shutdown() {
    enabled_ = false;
    start_pending_ = false;
    watch_timer_.stop();
    cleanup_timer_.stop();
    other_wait_.stop();
    write_stop_file(process_ ? process_ : retiring_.data());
    QElapsedTimer waited;
    waited.start();
    for (QProcess* p : {process_, retiring_.data()}) {
        if (!p) continue;
        p->disconnect(this);
        if (is_running(p) && !p->waitForFinished(int(std::max<qint64>(0, SHUTDOWN_WAIT_MS - waited.elapsed())))) {
            p->kill();
            p->waitForFinished(1000);
        }
        p->deleteLater();
    }
    process_ = nullptr;
    retiring_ = nullptr;
    // The stop file stays: the assigner deletes it as it ends.
}

void RagexeOptimizerController::write_stop_file(QProcess* addressee) const {
    QDir().mkpath(QFileInfo(stop_file_path()).absolutePath());
    QFile f(stop_file_path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QByteArray content = "stop";
    if (addressee) content += " " + addressee->property("stop_token").toString().toUtf8();
    f.write(content);
}

void RagexeOptimizerController::delete_stop_file() const { QFile::remove(stop_file_path()); }

}  // namespace velmora
