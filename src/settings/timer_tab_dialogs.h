#pragma once

#include <QMessageBox>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace velmora {

// A sound value and volume the player picked.
struct SoundChoice {
    QString sound;
    int vol = 100;
};

// The modal dialogs the timer tabs open. Each is a function so that tests
// can answer them without anything modal blocking; the defaults open the
// real dialogs.
struct TimerTabDialogs {
    // The game database search; nullopt on cancel, an empty map when accepted without a row.
    std::function<std::optional<QVariantMap>(QWidget* parent)> pick_entry;
    // The sound selection dialog; nullopt on cancel.
    std::function<std::optional<SoundChoice>(QWidget* parent, const QString& title,
                                             const QString& sound, int vol)>
        pick_sound;
    // An image file; "" on cancel.
    std::function<QString(QWidget* parent, const QString& title, const QString& start_dir)>
        pick_icon_file;
    // The key capture dialog; nullopt on cancel.
    std::function<std::optional<QString>(QWidget* parent, const QString& initial)> capture_key;
    // A one-line text input; nullopt on cancel.
    std::function<std::optional<QString>(QWidget* parent, const QString& title,
                                         const QString& label, const QString& initial)>
        ask_text;
    // A Yes/No question; true only for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> ask_yes_no;
    // An information or warning box.
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                       const QString& text)>
        show_message;

    // The real dialogs.
    static TimerTabDialogs real();
};

}  // namespace velmora
