#include "integration/status_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <iostream>

#include "base/app_paths.h"
#include "audio/master_volume.h"
#include "config/config_owner.h"
#include "integration/status_component_loader.h"
#include "platform/desktop.h"

namespace velmora {

namespace {
// Runs one call into the component; its failure must not reach the caller.
template <typename F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        std::cerr << "velmora: status component " << what << ": " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "velmora: status component " << what << " failed" << std::endl;
    }
}
}  // namespace

StatusTab::StatusTab(QWidget* parent, const QString& plugin_path) : QWidget(parent) {
    const StatusComponentLoad load =
        load_status_component(plugin_path.isEmpty() ? status_component_path() : plugin_path);
    if (!load.plugin) {
        show_failure(load.error);
        return;
    }
    try {
        StatusHostContext context;
        context.data_dir = paths().DATA_DIR;
        context.get_master_volume = [] { return get_master_volume(); };
        context.desktop = &platform::desktop();
        // Set later by the settings window, which knows the program's windows.
        context.own_window_over = [this](const QRect& area) {
            return own_window_over_ && own_window_over_(area);
        };
        component_ = load.plugin->create_main_window(context);
        if (!component_ || !component_->window()) {
            delete component_;
            component_ = nullptr;
            show_failure(QStringLiteral("MainWindow could not be created"));
            return;
        }
        QMainWindow* window = component_->window();
        window->hide();
        QWidget* central = window->takeCentralWidget();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (central) layout->addWidget(central);
    } catch (const std::exception& e) {
        component_ = nullptr;
        show_failure(QString::fromUtf8(e.what()));
        return;
    }
    hand_templates();
}

StatusTab::~StatusTab() {
    if (component_) guarded("delete", [&] { delete component_; });
}

void StatusTab::show_failure(const QString& error) {
    error_ = error;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* label = new QLabel(QStringLiteral("상태창 탭 로드 실패\n") + error, this);
    label->setObjectName(QStringLiteral("status_load_error"));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
}

void StatusTab::hand_templates() {
    guarded("templates", [&] {
        const QString res = paths().RES_BASE;
        const DigitTemplates templates =
            component_->load_templates(join_path(res, QStringLiteral("templates")));
        const DigitTemplates wt =
            component_->load_wt_templates(join_path(res, QStringLiteral("templates_wt")));
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        DigitTemplates wt_digits;
        for (const DigitTemplate& t : wt)
            if (digits.match(t.name).hasMatch()) wt_digits.append(t);
        component_->set_templates(templates, wt, wt_digits);
    });
}

void StatusTab::set_external_owner_hwnd(quint64 hwnd) {
    if (component_) guarded("owner", [&] { component_->set_external_owner_hwnd(hwnd); });
}

quint64 StatusTab::external_owner_hwnd() const {
    quint64 h = 0;
    if (component_) guarded("owner", [&] { h = component_->external_owner_hwnd(); });
    return h;
}

void StatusTab::set_global_paused(bool paused) {
    if (component_) guarded("pause", [&] { component_->set_global_paused(paused); });
}

void StatusTab::set_chat_mode_enabled(bool enabled) {
    if (component_) guarded("chat mode", [&] { component_->set_chat_mode_enabled(enabled); });
}

void StatusTab::notify_chat_enter_pressed() {
    if (component_) guarded("enter", [&] { component_->notify_chat_enter_pressed(); });
}

void StatusTab::toggle_fixed_target_from_foreground() {
    if (component_)
        guarded("fixed target", [&] { component_->toggle_fixed_target_from_foreground(); });
}

std::optional<QVariantMap> StatusTab::try_live_snapshot() {
    std::optional<QVariantMap> snap;
    if (component_) guarded("snapshot", [&] { snap = component_->get_live_snapshot(); });
    return snap;
}

QVariantMap StatusTab::get_live_snapshot() { return try_live_snapshot().value_or(fallback_snapshot()); }

void StatusTab::hide_view_for_minimize() {
    if (component_) guarded("minimise", [&] { component_->hide_view_for_minimize(); });
}

void StatusTab::restore_view_after_minimize() {
    if (!component_) return;
    guarded("restore", [&] { component_->set_suspend_view_restore(false); });
    guarded("restore", [&] {
        StatusView* view = component_->view();
        if (view) view->hide();
        QCheckBox* box = component_->chk_show_view();
        if (!view || !box || !box->isChecked()) return;
        view->show_view(component_->external_owner_hwnd());
        component_->set_view_visible_by_fg(true);
        component_->set_tracking_enabled_by_view_state(std::nullopt);
        QTimer::singleShot(0, this, [this] {
            if (component_) guarded("visibility", [&] { component_->apply_view_visibility(); });
        });
    });
}

quint64 StatusTab::view_handle() {
    quint64 h = 0;
    if (component_)
        guarded("view", [&] {
            if (StatusView* v = component_->view()) h = v->native_handle();
        });
    return h;
}

void StatusTab::shutdown() {
    if (!component_) return;
    guarded("save", [&] { component_->save_cfg_from_ui(); });
    guarded("view close", [&] {
        if (StatusView* v = component_->view()) v->close();
    });
    guarded("close", [&] { component_->window()->close(); });
}

QVariantMap StatusTab::fallback_snapshot() {
    const bool chat_enabled = config().model().hotkeys.chat_mode_enabled;
    QVariantMap s;
    s["hwnd"] = 0;
    s["paused"] = false;
    s["chat_mode"] = false;
    s["chat_mode_enabled"] = chat_enabled;
    for (const char* k : {"hp", "sp", "ap", "lv", "wt", "zeny"}) s[k] = QStringLiteral("-");
    return s;
}

}  // namespace velmora
