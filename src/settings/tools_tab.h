#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QLabel;
class QPushButton;
class QWidget;

namespace velmora {

class CursorPreview;
class HudMagnifierController;
class Overlay;
class RagexeOptimizerController;

// What the tools page's cursor preview shows for a cursor highlight snapshot:
// missing or zero values fall back, a colour that cannot be read shows #4F93FF.
struct ToolsCursorLook {
    int size = 56;
    int thickness = 4;
    QString color = QStringLiteral("#4F93FF");
    int alpha = 90;
    bool use_image_cursor = false;
};
ToolsCursorLook tools_cursor_look(const QVariantMap& snapshot);

// The "도구모음" page: one card each for the cursor highlight, the game
// client optimizer and the HUD magnifier. It keeps no state of its own and
// mirrors the tools' snapshots at every refresh. The view window and either
// controller may be missing; their parts then show as unavailable.
class ToolsTab : public QObject {
    Q_OBJECT
  public:
    ToolsTab(QObject* parent, Overlay* overlay, RagexeOptimizerController* optimizer,
             HudMagnifierController* magnifier);

    // Fills `page`; called once.
    void build_tools(QWidget* page);

    void open_cursor_settings();
    void tools_optimizer_on();
    void tools_optimizer_off();
    void tools_magnifier_toggle();
    void tools_magnifier_select();
    void refresh_tools_tab();

    static constexpr int SELECTION_REQUEST_DELAY_MS = 650;

    CursorPreview* cursor_preview = nullptr;
    QPushButton* btn_cursor_settings = nullptr;
    QLabel* optimizer_icon = nullptr;
    QPushButton* btn_optimizer_on = nullptr;
    QPushButton* btn_optimizer_off = nullptr;
    QLabel* magnifier_icon = nullptr;
    QPushButton* btn_magnifier_toggle = nullptr;
    QPushButton* btn_magnifier_select = nullptr;
    QLabel* magnifier_notice = nullptr;

  private:
    QWidget* build_cursor_card(QWidget* page);
    QWidget* build_optimizer_card(QWidget* page);
    QWidget* build_magnifier_card(QWidget* page);
    void refresh_cursor();
    void refresh_optimizer();
    void refresh_magnifier();
    bool magnifier_running() const;

    QPointer<Overlay> overlay_;
    QPointer<RagexeOptimizerController> optimizer_;
    QPointer<HudMagnifierController> magnifier_;
};

}  // namespace velmora
