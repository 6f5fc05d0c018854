#pragma once

#include "optimizer_helper/assigner_run.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora::optimizer {

class AffinityAssigner;
class OsInterface;

inline constexpr const char* WINDOW_TITLE = "Ragexe CPU 분배기";

// The assigner's window mode: group and assignment views, a log, and buttons
// to pause watching, re-detect the groups, run one tick and clear the log.
class AssignerWindow : public QWidget {
    Q_OBJECT
public:
    AssignerWindow(OsInterface& os, const AssignerPaths& paths, QWidget* parent = nullptr);
    ~AssignerWindow() override;

    void log(const QString& message);
    void refresh_views();
    void toggle_watching();
    void redetect_groups();
    void run_once();
    bool is_watching() const { return watching_; }

    QPushButton* btn_watch = nullptr;
    QPushButton* btn_redetect = nullptr;
    QPushButton* btn_run_once = nullptr;
    QPushButton* btn_clear_log = nullptr;
    QPlainTextEdit* groups_view = nullptr;
    QPlainTextEdit* assignments_view = nullptr;
    QPlainTextEdit* log_view = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void log_startup();
    void guarded_tick();

    OsInterface& os_;
    AssignerPaths paths_;
    std::unique_ptr<AffinityAssigner> assigner_;
    QTimer poll_timer_;
    bool watching_ = true;
};

}  // namespace velmora::optimizer
