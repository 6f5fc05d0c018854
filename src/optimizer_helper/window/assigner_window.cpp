#include "optimizer_helper/window/assigner_window.h"

#include "optimizer_helper/affinity_assigner.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>

#include <exception>

namespace velmora::optimizer {

namespace {

// A framed text view `lines` lines high.
QPlainTextEdit* add_text_view(QVBoxLayout* root, const QString& title, int lines, int stretch) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    auto* view = new QPlainTextEdit(box);
    view->setReadOnly(true);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    view->setFont(font);
    const int height = QFontMetrics(font).lineSpacing() * lines + 2 * view->frameWidth() + 8;
    view->setMinimumHeight(height);
    if (stretch == 0) view->setFixedHeight(height);
    layout->addWidget(view);
    root->addWidget(box, stretch);
    return view;
}

}  // namespace

AssignerWindow::AssignerWindow(OsInterface& os, const AssignerPaths& paths, QWidget* parent)
    : QWidget(parent), os_(os), paths_(paths) {
    setWindowTitle(QString::fromUtf8(WINDOW_TITLE));
    resize(860, 700);
    setMinimumSize(860, 700);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(0);

    auto* info = new QHBoxLayout;
    info->addWidget(new QLabel(QStringLiteral("대상 프로세스: ") + QString::fromUtf8(TARGET_PROCESS_NAME)));
    info->addSpacing(16);
    info->addWidget(new QLabel(QStringLiteral("감시 주기: %1ms").arg(POLL_INTERVAL_MS)));
    info->addStretch(1);
    root->addLayout(info);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 10, 0, 10);
    buttons->setSpacing(8);
    btn_watch = new QPushButton(QStringLiteral("감시 중지"));
    btn_redetect = new QPushButton(QStringLiteral("그룹 재탐지"));
    btn_run_once = new QPushButton(QStringLiteral("즉시 1회 실행"));
    btn_clear_log = new QPushButton(QStringLiteral("로그 지우기"));
    for (QPushButton* b : {btn_watch, btn_redetect, btn_run_once, btn_clear_log}) buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);

    groups_view = add_text_view(root, QStringLiteral("감지된 CPU 그룹"), 12, 0);
    root->addSpacing(10);
    assignments_view = add_text_view(root, QStringLiteral("현재 배정"), 12, 0);
    root->addSpacing(10);
    log_view = add_text_view(root, QStringLiteral("로그"), 16, 1);

    connect(btn_watch, &QPushButton::clicked, this, &AssignerWindow::toggle_watching);
    connect(btn_redetect, &QPushButton::clicked, this, &AssignerWindow::redetect_groups);
    connect(btn_run_once, &QPushButton::clicked, this, &AssignerWindow::run_once);
    connect(btn_clear_log, &QPushButton::clicked, log_view, &QPlainTextEdit::clear);

    assigner_ = std::make_unique<AffinityAssigner>(os_, paths_.backup_dir,
                                                   [this](const std::string& m) { log(QString::fromStdString(m)); });
    poll_timer_.setInterval(POLL_INTERVAL_MS);
    connect(&poll_timer_, &QTimer::timeout, this, [this] {
        if (!watching_) return;
        guarded_tick();
        refresh_views();
    });
    poll_timer_.start();
    QTimer::singleShot(100, this, [this] { log_startup(); });
}

AssignerWindow::~AssignerWindow() = default;

void AssignerWindow::log(const QString& message) {
    log_view->appendPlainText(QStringLiteral("[%1] %2").arg(QTime::currentTime().toString("HH:mm:ss"), message));
    log_view->verticalScrollBar()->setValue(log_view->verticalScrollBar()->maximum());
}

void AssignerWindow::refresh_views() {
    groups_view->setPlainText(QString::fromStdString(assigner_->describe_groups()));
    assignments_view->setPlainText(QString::fromStdString(assigner_->get_assignments_text()));
}

void AssignerWindow::log_startup() {
    log(QStringLiteral("프로그램 시작"));
    log(QStringLiteral("대상 프로세스명: ") + QString::fromUtf8(TARGET_PROCESS_NAME));
    size_t cpus = 0;
    for (const CpuGroup& g : assigner_->groups()) cpus += g.cpus.size();
    const uint32_t reported = os_.logical_processor_count();
    log(QStringLiteral("논리 CPU 수: %1").arg(reported ? reported : uint32_t(cpus)));
    log(QStringLiteral("감지된 그룹:\n") + QString::fromStdString(assigner_->describe_groups()));
    refresh_views();
}

void AssignerWindow::guarded_tick() {
    try {
        assigner_->tick();
    } catch (const std::exception& e) {
        log(QStringLiteral("예외 발생: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        log(QStringLiteral("예외 발생: unknown"));
    }
}

void AssignerWindow::toggle_watching() {
    watching_ = !watching_;
    btn_watch->setText(watching_ ? QStringLiteral("감시 중지") : QStringLiteral("감시 시작"));
    log(watching_ ? QStringLiteral("감시 시작") : QStringLiteral("감시 중지"));
}

void AssignerWindow::redetect_groups() {
    assigner_->refresh_groups();
    log(QStringLiteral("코어 그룹 재탐지 완료"));
    refresh_views();
}

void AssignerWindow::run_once() {
    guarded_tick();
    refresh_views();
}

void AssignerWindow::closeEvent(QCloseEvent* event) {
    poll_timer_.stop();
    try {
        assigner_->restore_clients();
    } catch (const std::exception& e) {
        log(QStringLiteral("종료 시 클라이언트 복구 실패: ") + QString::fromUtf8(e.what()));
    }
    const bool has_fast_ping_file = !assigner_->tuning().backups().read_fast_ping().empty();
    if (assigner_->tuning().is_performance_on() || has_fast_ping_file) {
        try {
            assigner_->disable_performance_mode();
        } catch (const std::exception& e) {
            log(QStringLiteral("종료 시 고성능 모드 복귀 실패: ") + QString::fromUtf8(e.what()));
        }
    }
    event->accept();
}

}  // namespace velmora::optimizer
