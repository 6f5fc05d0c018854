#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QSpinBox;

namespace velmora {

// The modal dialog in which the player picks a sound value (a voice or a file
// of the sounds folder) and a volume; the caller reads selected_sound() and
// selected_vol() once it is accepted.
class SoundSelectDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SoundSelectDialog(QWidget* parent = nullptr,
                               const QString& title = QStringLiteral("사운드 선택"),
                               const QString& initial = QString(), int initial_vol = 100);
    ~SoundSelectDialog() override;

    // The chosen sound value ("" means silent).
    QString selected_sound() const { return _selected_sound; }
    // The chosen volume 0-100.
    int selected_vol() const { return _selected_vol; }
    // The tag its previews play under.
    QString preview_tag() const { return _preview_tag; }

  public slots:
    // Every way out (적용, 무음, a double-click, 취소, Escape, closing) ends
    // here: the preview stops with the dialog.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void _rebuild_list();
    void _on_current_item_changed(QListWidgetItem* item);
    void _preview();
    void _stop_preview();
    void _apply();
    void _apply_silent();
    void _set_info_text();

    QString _selected_sound;
    int _selected_vol = 100;
    QString _preview_tag;

    QLabel* _info = nullptr;
    QLineEdit* _search = nullptr;
    QListWidget* _list = nullptr;
    QSlider* _slider = nullptr;
    QSpinBox* _spin = nullptr;
};

}  // namespace velmora
