/*
 * Holds the look of the whole program as one constant text, which start-up joins with the
 * check-box rules and sets on the application.
 */
#include "app/app_style.h"

namespace velmora {

// A type selector also matches subclasses, and of two rules with equal weight the later one wins,
// so moving a rule can change colours elsewhere. The slider handle's -5px margin lets it reach 5
// px above and below the 6 px groove, 16 px in all; change both together. The text is built during
// static initialisation, so no other file's static initialiser may read it.
const QString APP_STYLE_SHEET = QStringLiteral(R"(
QDialog, QMainWindow { background-color: #2b2b2b; color: #e8e8e8; }
QLabel { color: #ffffff; background: transparent; }
QGroupBox { border: 1px solid #3a3a3a; margin-top: 8px; color: #ffffff; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: #ffffff; background-color: #2b2b2b; }
QPushButton { min-height: 24px; max-height: 28px; padding: 2px 8px; font-size: 12px; background-color: #444444; color: #ffffff; border: 1px solid #555555; }
QPushButton:hover { background-color: #505050; }
QPushButton:pressed { background-color: #3a3a3a; }
QLineEdit, QSpinBox, QComboBox { background-color: #3a3a3a; border: 1px solid #555555; color: #ffffff; selection-background-color: #3daee9; selection-color: #ffffff; }
QCheckBox { color: #ffffff; background: transparent; spacing: 6px; }
QTabWidget::pane { border: 1px solid #3a3a3a; background-color: #2b2b2b; }
QTabBar::tab { background: #2b2b2b; color: #f0f0f0; border: 1px solid #3a3a3a; padding: 6px 12px; }
QTabBar::tab:selected { background: #3a3a3a; color: #ffffff; }
QTabBar::tab:!selected { background: #262626; color: #e0e0e0; }
QScrollArea, QAbstractScrollArea { background-color: #2b2b2b; border: 1px solid #3a3a3a; }
QScrollArea > QWidget > QWidget, QAbstractScrollArea > QWidget > QWidget { background-color: #2b2b2b; color: #ffffff; }
QFrame { color: #e8e8e8; }
QSlider::groove:horizontal { height: 6px; background: #1f1f1f; border: 1px solid #3f3f3f; border-radius: 3px; }
QSlider::handle:horizontal { width: 14px; margin: -5px 0; border-radius: 7px; background: #d8d8d8; border: 1px solid #8a8a8a; }
QMenu { background: #2b2b2b; color: #ffffff; border: 1px solid #444444; }
QMenu::item:selected { background: #505050; }
)");

}  // namespace velmora
