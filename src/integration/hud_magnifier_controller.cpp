#include "integration/hud_magnifier_controller.h"

#include "base/app_paths.h"
#include "base/clock.h"
#include "integration/helper_environment.h"
#include "platform/helper_process.h"
#include "platform/hidden_child_process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>
#include <QThread>

namespace velmora {

namespace {
constexpr int START_WAIT_MS = 5000;
constexpr int LEFTOVER_END_WAIT_MS = 2000;

// A magnifier this controller did not start (left by an earlier run of the
// program that ended without ending it) is ended: it keeps nothing a sudden
// end could lose, and only one display may be on screen.
void end_leftover(const std::filesystem::path& lock) {
    const auto pid = platform::instance_lock_holder(lock);
    if (!pid) return;
    platform::end_process(*pid);
    QDeadlineTimer deadline(LEFTOVER_END_WAIT_MS);
    while (platform::instance_lock_holder(lock) && !deadline.hasExpired()) QThread::msleep(20);
}
}

HudMagnifierController::HudMagnifierController(QObject* parent) : QObject(parent) {}

// A child must not outlive the program that started it.
HudMagnifierController::~HudMagnifierController() {
    if (process_) {
        process_->disconnect(this);
        if (is_running()) {
            process_->kill();
            process_->waitForFinished(1000);
        }
    }
}

QString HudMagnifierController::program_path() const {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("hud_magnifier.exe");
#else
    const QString name = QStringLiteral("hud_magnifier");
#endif
    return join_path(join_path(paths().RES_BASE, QStringLiteral("hud_magnifier")), name);
}

QString HudMagnifierController::command_file_path() const { return paths().HUD_SELECT_COMMAND_PATH; }

QString HudMagnifierController::lock_file_path() const {
    return join_path(paths().DATA_DIR, QStringLiteral("hud_magnifier.lock"));
}

bool HudMagnifierController::is_available() const {
    const QFileInfo info(program_path());
    if (!info.isFile() || !info.isExecutable()) return false;
#ifdef Q_OS_WIN
    // A Windows build carries its Qt runtime beside the program or in the program folder.
    const QString runtime = QStringLiteral("Qt6Widgets.dll");
    return QFileInfo::exists(join_path(info.absolutePath(), runtime)) ||
           QFileInfo::exists(join_path(paths().BASE, runtime));
#else
    return true;
#endif
}

bool HudMagnifierController::is_running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

QVariantMap HudMagnifierController::snapshot() const {
    if (process_) process_->waitForFinished(0);  // lets a crashed child's exit be seen
    return {{QStringLiteral("available"), is_available()}, {QStringLiteral("enabled"), is_running()}};
}

void HudMagnifierController::forget_process() {
    if (!process_) return;
    process_->disconnect(this);
    process_->deleteLater();
    process_ = nullptr;
}

void HudMagnifierController::start() {
    if (process_) process_->waitForFinished(0);
    if (is_running() || !is_available()) {
        emit stateChanged();
        return;
    }
    forget_process();  // one that ended by itself
    end_leftover(std::filesystem::path(lock_file_path().toStdWString()));
    // A request written while no magnifier ran is not for the one starting now.
    QFile::remove(command_file_path());
    auto* p = new QProcess(this);
    p->setProgram(program_path());
    p->setArguments({});
    p->setWorkingDirectory(paths().RES_BASE);
    p->setProcessEnvironment(helper_environment());
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    platform::make_child_process_hidden(*p);
    p->start();
    if (p->waitForStarted(START_WAIT_MS)) {
        process_ = p;
    } else {
        delete p;
    }
    emit stateChanged();
}

void HudMagnifierController::stop() {
    if (process_) {
        process_->disconnect(this);
        if (is_running()) {
            process_->kill();
            process_->waitForFinished(1000);
        }
    }
    forget_process();
    emit stateChanged();
}

void HudMagnifierController::request_selection() {
    // Two presses within one millisecond must still be two requests.
    qint64 stamp = clock::wall_ms();
    if (stamp <= last_stamp_) stamp = last_stamp_ + 1;
    last_stamp_ = stamp;
    const QString path = command_file_path();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QByteArray::number(stamp));
        f.commit();
    }
    emit stateChanged();
}

}  // namespace velmora
