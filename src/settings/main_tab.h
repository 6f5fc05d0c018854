#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

namespace velmora {

class Overlay;
class SettingsWindow;

// The "메인" page: view window options, size, transparency, master volume and
// the input controls (global pause with its key and automatic mode, chat
// mode). Every control writes its key and saves at once. Works without a
// window or a view window (each call on them is skipped), so it can be tested
// alone.
class MainTab : public QObject {
    Q_OBJECT
  public:
    MainTab(SettingsWindow* window, Overlay* overlay);

    // Fills `page`; called once.
    void build(QWidget* page);

    void refresh_hotkeys_ui();
    void sync_overlay_view_checkbox();
    void refresh_chat_mode_ui();
    // Style sheet of the pause and chat buttons for a state name
    // ("pause", "on", "chat", "off"; anything else reads as "off").
    static QString input_control_button_style(const QString& state);

    // Asks for a key combination (the key capture dialog); nullopt on cancel.
    using KeyCapture =
        std::function<std::optional<QString>(QWidget* parent, const QString& initial)>;
    KeyCapture capture_key;
    // The capture through the key capture dialog (the default of capture_key).
    static KeyCapture dialog_key_capture();
    // Shows a message box; replaced in tests so nothing modal blocks.
    using MessageBox = std::function<void(QWidget* parent, QMessageBox::Icon, const QString& title,
                                          const QString& text)>;
    MessageBox show_message;

    // --- "버프창" ---------------------------------------------------------
    QGroupBox* grp_view = nullptr;
    QLabel* lbl_hint = nullptr;
    QCheckBox* chk_overlay_view = nullptr;
    QCheckBox* chk_show_stopwatch = nullptr;
    QCheckBox* chk_show_fixed = nullptr;
    QCheckBox* chk_show_dynamic = nullptr;
    QComboBox* cmb_layout = nullptr;
    QSlider* sld_view_scale = nullptr;
    QLabel* lbl_view_scale = nullptr;
    QSlider* sld_bg_alpha = nullptr;
    QLabel* lbl_bg_alpha = nullptr;
    QSlider* sld_volume = nullptr;
    QLabel* lbl_volume = nullptr;

    // --- "입력 제어" -------------------------------------------------------
    QGroupBox* grp_input = nullptr;
    QCheckBox* chk_auto_pause = nullptr;
    QLineEdit* edit_toggle_key = nullptr;
    QPushButton* btn_change_toggle_key = nullptr;
    QPushButton* btn_pause = nullptr;
    QPushButton* btn_chat_mode = nullptr;
    QTimer* _chat_refresh_timer = nullptr;

    // Control handlers (the widgets' signals call these).
    void on_overlay_view_toggled(bool on);
    void on_display_boxes_changed();
    void on_layout_changed(int index);
    void on_view_scale_changed(int value);
    void on_bg_alpha_changed(int value);
    void on_volume_changed(int value);
    void on_auto_pause_toggled(bool on);
    void on_pause_clicked();
    void on_change_toggle_key();
    void on_chat_mode_clicked();

    // bg_alpha for a transparency percentage and back.
    static int alpha_from_percent(int percent);
    static int percent_from_alpha(double alpha);
    // The view size a slider value settles on.
    static int snap_view_scale(int value);

  private:
    QGroupBox* build_view_group(QWidget* page);
    QGroupBox* build_input_group(QWidget* page);
    QWidget* build_pause_panel(QWidget* parent);
    QWidget* build_chat_panel(QWidget* parent);
    QWidget* dialog_parent() const;
    void set_chat_mode_enabled(bool enabled);

    QPointer<SettingsWindow> window_;
    QPointer<Overlay> overlay_;
};

}  // namespace velmora
