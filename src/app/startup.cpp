#include "app/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QStyleFactory>
#include <QTimer>

#include <exception>
#include <iostream>
#include <memory>
#include <optional>

#include "app/app_icon.h"
#include "base/app_paths.h"
#include "app/app_style.h"
#include "app/checkbox_images.h"
#include "app/command_line.h"
#include "base/constants.h"
#include "base/data_layout.h"
#include "app/elevation.h"
#include "app/image_transfer_choice.h"
#include "app/settings_request.h"
#include "app/single_copy.h"
#include "app/tray_icon.h"
#include "app/velmora_application.h"
#include "audio/player_sound_backend.h"
#include "config/config.h"
#include "config/config_owner.h"
#include "overlay/overlay.h"
#include "platform/desktop.h"
#include "platform/executable_path.h"
#include "settings/settings_window.h"
#include "update/auto_updater.h"
#include "update/interrupted_install.h"
#include "update/tls_preload.h"
#include "update/update_start_report.h"
#include "update/update_ui.h"

namespace velmora {

void init_folder_constants(const char* argv0) {
    const QString base = QFileInfo(platform::executable_path(argv0)).absolutePath();
    // A packaged build carries its read-only resources in a folder of their own
    // beside the executable; without one, resources are read from BASE itself.
    const QString res_dir = join_path(base, "resources");
    const bool packaged = QFileInfo(res_dir).isDir();
    const QString res_base = packaged ? res_dir : base;
    set_paths(make_app_paths(base, res_base, packaged, QString()));
    // A read-only program folder (an install) moves every writable folder to
    // the user's own folder, not only the data.
    const QString data_dir = pick_data_dir(base);
    set_paths(make_app_paths(base, res_base, packaged, data_dir, user_base_for(base, data_dir)));
}

namespace {
// How long a later start waits for the running copy to listen (it may itself
// be starting on a loaded machine).
constexpr int LATER_START_WAIT_MS = 30000;

// Takes the data folder's lock, or hands this start over to the copy holding
// it; true when this process is to run.
bool take_single_copy_lock(std::unique_ptr<SingleCopyLock>& lock) {
    lock = std::make_unique<SingleCopyLock>(paths().DATA_DIR);
    if (lock->try_take()) return true;
    if (!lock->held_elsewhere()) {
        qWarning("velmora: the data folder cannot be locked; starting without the one-copy guard");
        return true;
    }
    switch (hand_over_to_running_copy(*lock, paths().DATA_DIR, LATER_START_WAIT_MS)) {
        case LaterStart::TookOver:
            return true;
        case LaterStart::Shown:
            return false;
        case LaterStart::NoAnswer:
            std::cerr << "velmora: another copy runs for this data folder and did not answer; "
                         "this one ends"
                      << std::endl;
            return false;
    }
    return false;
}
}  // namespace

bool startup_phase_a(int argc, char** argv, std::unique_ptr<SingleCopyLock>& lock) {
#ifdef Q_OS_WIN
    // Qt's regular expressions keep a JIT stack per thread, freed by a
    // thread-local destructor; in the Windows build's mingw-w64 runtime that
    // destructor can run on storage already freed, and a worker thread that
    // matched a pattern (a spoken alert's) crashed the program as it ended.
    // Without the JIT no thread gets that stack; our patterns are small.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
#endif
    if (!ensure_admin(argc, argv)) return false;
    init_folder_constants(argc > 0 ? argv[0] : nullptr);
    // Before anything is written: a second start must leave the first
    // copy's files as they are.
    if (!take_single_copy_lock(lock)) return false;
    // An update cut short (a crash or a kill of the updater) is undone by the
    // updater before anything reads the program's files; it starts us again.
    DialogUpdateUi update_ui;
    if (hand_over_interrupted_install(platform::executable_path(argc > 0 ? argv[0] : nullptr),
                                      update_ui))
        return false;
    prepare_data_layout();
    remove_leftover_logs();
    config().load();
    return true;
}

int startup_phase_b(int& argc, char** argv) {
    platform::desktop().set_app_user_model_id(APP_USER_MODEL_ID);
    auto image_transfer = std::make_unique<ImageTransferChoice>();
    VelmoraApplication app(argc, argv);  // its notify() is the top-level error report
    image_transfer.reset();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // The program lives on in the tray; only an explicit quit ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!IS_WINDOWS) QFont::insertSubstitution("Malgun Gothic", "NanumGothic");
    app.setStyleSheet(APP_STYLE_SHEET +
                      checkbox_indicator_style(ensure_checkbox_indicator_assets()));

    const QIcon icon = choose_app_icon();
    QApplication::setWindowIcon(icon);

    SoundSystem sound_system;  // SFX and the sound backend, for the life of the event loop

    Overlay::set_settings_panel_factory(
        [](Overlay& view) -> SettingsPanel* { return new SettingsWindow(&view); });
    Overlay overlay;  // shows or hides itself by overlay_view_visible
    overlay.setWindowIcon(icon);

    TrayIcon tray(&overlay, icon);
    tray.show();

    AutoUpdater updater(&app);

    SettingsRequestServer later_starts(single_copy_channel_name(paths().DATA_DIR),
                                       [&overlay] { overlay.show_settings(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &later_starts,
                     &SettingsRequestServer::close);

    QTimer::singleShot(0, &overlay, &Overlay::show_settings);
    // Right after the settings window: this start counts as a good one for an
    // updater waiting on it, and a failed update is reported.
    DialogUpdateUi update_ui;
    QTimer::singleShot(0, &overlay, [&overlay, &update_ui] {
        SettingsPanel* panel = overlay.settings_panel();
        report_start_to_the_updater(panel ? panel->panel_window() : static_cast<QWidget*>(&overlay),
                                    update_ui);
    });
    QTimer::singleShot(800, &updater, [&updater, &overlay] {
        SettingsPanel* panel = overlay.settings_panel();
        QWidget* parent = panel ? panel->panel_window() : static_cast<QWidget*>(&overlay);
        updater.check_and_run(parent, false);
    });
    const int code = app.exec();
    // The settings window is a top-level window of its own; it goes before
    // the view window it refers to.
    if (SettingsPanel* panel = overlay.settings_panel()) delete panel->panel_window();
    // The last edits are still on their way to the disk.
    finish_cfg_writes();
    // A certificate load still under way (a close in the first seconds, a slow
    // machine) would run on into the TLS backends the teardown destroys, and
    // that crash ends the program badly on Windows.
    if (!TlsPreload::wait_until_idle(20000))
        qWarning("velmora: the certificate store is still loading; ending anyway");
    return code;
}

int run_program(int argc, char** argv) {
    if (const std::optional<int> code = answer_command_line(argc, argv)) return *code;
    std::unique_ptr<SingleCopyLock> lock;  // held until the process ends
    try {
        if (!startup_phase_a(argc, argv, lock)) return 0;
    } catch (const std::exception& e) {
        std::cerr << "velmora: start-up failed: " << e.what() << std::endl;
        return 1;
    }
    return startup_phase_b(argc, argv);
}

}  // namespace velmora
