#pragma once

#include <QColor>
#include <QDialog>

class QCheckBox;
class QLabel;
class QSlider;

namespace velmora {

class ColorPickerWidget;
class CursorHighlightOverlay;
class CursorPreview;
class ValueSliderWidget;

// Edits the cursor layer live: every change goes to the layer at once and is
// announced with settingsChanged (the view window saves on it). No OK/Cancel.
class CursorSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    CursorSettingsDialog(CursorHighlightOverlay* overlay, QWidget* owner = nullptr);

    // Loads the controls from the layer without sending anything back.
    void sync_from_overlay();
    // The colour the dialog produces: the picker's hue and saturation with the
    // bar's brightness, opaque.
    QColor current_color() const;

    QCheckBox* image_check = nullptr;  // "커서": tinted arrow
    QCheckBox* ring_check = nullptr;   // "링"
    ColorPickerWidget* picker = nullptr;
    ValueSliderWidget* value_bar = nullptr;
    CursorPreview* preview = nullptr;
    QSlider* size_slider = nullptr;
    QSlider* thickness_slider = nullptr;
    QSlider* alpha_slider = nullptr;
    QLabel* size_label = nullptr;
    QLabel* thickness_label = nullptr;
    QLabel* alpha_label = nullptr;
    // Shown while no compositor runs and the layer therefore stays hidden.
    QLabel* compositor_note = nullptr;

  signals:
    void settingsChanged();

  private:
    void build();
    void on_mode_toggled(QCheckBox* box, bool checked);
    void on_picker_changed(const QColor& color);
    void apply_mode_look();
    void update_labels();
    void apply_to_overlay();
    void update_compositor_note();

    CursorHighlightOverlay* overlay_;
};

}  // namespace velmora
