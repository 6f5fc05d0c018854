/*
 * Supplies the functions that open the real modal dialogs and turn their outcome into plain
 * values. Each call creates its dialog, blocks until it closes and returns a copy of the result,
 * so no dialog object outlives the call. Where an accepted answer can itself be empty, cancelling
 * is reported as nullopt to keep the two apart.
 */
#include "settings/timer_tab_dialogs.h"

#include "audio/sound_select_dialog.h"
#include "dbsearch/ro_db_search_dialog.h"
#include "input/key_capture_dialog.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace velmora {

// The lambdas capture nothing, so the returned table can be copied freely and has no lifetime to
// watch.
TimerTabDialogs TimerTabDialogs::real() {
    TimerTabDialogs d;
    d.pick_entry = [](QWidget* parent) -> std::optional<QVariantMap> {
        RoDbSearchDialog dlg(parent);
        if (dlg.exec() != QDialog::Accepted) return std::nullopt;
        // Accepting without a selected row must not look like a cancel, so it becomes an empty
        // map.
        return dlg.selected_entry().value_or(QVariantMap());
    };
    d.pick_sound = [](QWidget* parent, const QString& title, const QString& sound,
                      int vol) -> std::optional<SoundChoice> {
        SoundSelectDialog dlg(parent, title, sound, vol);
        if (dlg.exec() != QDialog::Accepted) return std::nullopt;
        return SoundChoice{dlg.selected_sound(), dlg.selected_vol()};
    };
    d.pick_icon_file = [](QWidget* parent, const QString& title, const QString& start_dir) {
        return QFileDialog::getOpenFileName(parent, title, start_dir,
                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp)"));
    };
    d.capture_key = [](QWidget* parent, const QString& initial) -> std::optional<QString> {
        KeyCaptureDialog dlg(parent, initial);
        if (dlg.exec() != QDialog::Accepted) return std::nullopt;
        return dlg.value();
    };
    d.ask_text = [](QWidget* parent, const QString& title, const QString& label,
                    const QString& initial) -> std::optional<QString> {
        // An empty string is a valid answer, so only `ok` can tell it from a cancel.
        bool ok = false;
        const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
        if (!ok) return std::nullopt;
        return text;
    };
    d.ask_yes_no = [](QWidget* parent, const QString& title, const QString& text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    d.show_message = [](QWidget* parent, QMessageBox::Icon icon, const QString& title,
                        const QString& text) {
        // Any icon other than Warning, Critical included, gets the information box.
        if (icon == QMessageBox::Warning)
            QMessageBox::warning(parent, title, text);
        else
            QMessageBox::information(parent, title, text);
    };
    return d;
}

}  // namespace velmora
