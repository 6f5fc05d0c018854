// The view window's hosting of the cursor highlight layer and its dialog.
#include "config/config_owner.h"
#include "cursor_overlay/cursor_config.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "cursor_overlay/cursor_settings_dialog.h"
#include "integration/status_tab.h"
#include "overlay/overlay.h"

#include <QTimer>

namespace velmora {

// The layer gets no parent here, so Qt's parent ownership does not delete it along with the view.
void Overlay::_create_cursor_highlight() {
    cursor_highlight = new CursorHighlightOverlay();
    apply_cursor_config(*cursor_highlight);
}

// Runs on each settingsChanged of the dialog. The values are read back from the layer itself, so
// what is stored is what the layer currently holds.
void Overlay::_save_cursor_highlight_settings() {
    if (!cursor_highlight) return;
    config().set_cursor_settings(cursor_settings_of(*cursor_highlight));
}

void Overlay::open_cursor_settings() {
    if (!cursor_highlight) return;
    // The guarded pointer turns null when the dialog is destroyed, so a new one is built then.
    // Otherwise the dialog is reused, which also keeps the signal connected just once.
    if (!cursor_settings_dialog) {
        SettingsPanel* panel = settings_panel();
        QWidget* owner = panel ? panel->panel_window() : this;
        auto* created = new CursorSettingsDialog(cursor_highlight, owner);
        connect(created, &CursorSettingsDialog::settingsChanged, this,
                &Overlay::_save_cursor_highlight_settings);
        cursor_settings_dialog = created;
    }
    CursorSettingsDialog* dialog = cursor_settings_dialog;
    if (dialog->isMinimized())
        dialog->showNormal();
    else
        dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->sync_from_overlay();
    if (SettingsPanel* panel = settings_panel()) panel->sync_view_checkbox();
    _visibility->reapply_owner();
    if (StatusTab* tab = settings_status_tab(); tab && _visibility->has_owner_window())
        tab->set_external_owner_hwnd(_visibility->owner_hwnd());
    // Bound to the view as context, so the delayed call is dropped if the view is destroyed within
    // the 50 ms.
    if (!_visibility->startup_show_fix_done())
        QTimer::singleShot(50, this, [this] { _visibility->startup_show_view_fix(); });
}

// Both checks matter: the dialog may never have been opened or may already be destroyed, and the
// layer may not have been created.
void Overlay::_close_cursor_highlight() {
    if (cursor_settings_dialog) cursor_settings_dialog->close();
    if (cursor_highlight) cursor_highlight->close();
}

}  // namespace velmora
