/*
 * Builds the three tool cards, for the cursor highlight, the optimizer and the magnifier, and
 * connects their buttons to the overlay and the two controllers. A click handler does its work
 * inside step(), which logs a failure, and then calls refresh_tools_tab, so the cards show the
 * state the tools report and not the state the click asked for. The optimizer and magnifier
 * handlers also store whether the tool is to be started. build_tools creates the widgets; a
 * refresh before that does nothing, because each card's refresh first checks for its own widget.
 */
#include "settings/tools_tab.h"

#include "config/config_owner.h"
#include "cursor_overlay/cursor_highlight_overlay.h"
#include "cursor_overlay/cursor_preview.h"
#include "cursor_overlay/cursor_settings_dialog.h"
#include "integration/hud_magnifier_controller.h"
#include "integration/ragexe_optimizer_controller.h"
#include "overlay/overlay.h"
#include "settings/tool_card.h"
#include "settings/tools_tab_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <iostream>

namespace velmora {

namespace {

// A failing step must not keep the others from showing the tools' state, nor
// reach Qt's event loop from a click or signal.
template <typename F>
void step(const char* what, F&& f) {
    // An exception ends f at the point of the throw, so the rest of that step is skipped while the
    // caller carries on after step().
    try {
        f();
    } catch (const std::exception& e) {
        std::cerr << "velmora: tools tab: " << what << ": " << e.what() << std::endl;
    }
}

// The value is cut to a whole number before the zero test: 4.9 gives 4, but 0.7 becomes 0 and
// gives the fallback. A missing key arrives as an invalid QVariant, fails the conversion and gives
// the fallback too.
int positive_or(const QVariant& v, int fallback) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && int(d) != 0 ? int(d) : fallback;
}

QPushButton* make_button(const QString& text, const QString& style_class, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(style_class);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void set_style_class(QWidget* w, const QString& style_class) {
    // Refreshes call this often, so an unchanged class returns before the costly restyling.
    if (w->objectName() == style_class) return;
    w->setObjectName(style_class);
    // Qt does not apply style sheet rules again when an object name changes. Without unpolish and
    // polish the widget would keep the look of its old class.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

// Name of the dynamic property that marks a cursor settings dialog whose signals are already
// connected to the tab.
const char* CONNECTED_PROPERTY = "velmora_tools_tab_connected";

}  // namespace

// Turns the highlight's snapshot into values the preview can draw. An empty snapshot gives size
// 56, thickness 4 and alpha 90, with the color left at the struct's own default.
ToolsCursorLook tools_cursor_look(const QVariantMap& snapshot) {
    ToolsCursorLook look;
    look.size = positive_or(snapshot.value(QStringLiteral("size")), 56);
    look.thickness = positive_or(snapshot.value(QStringLiteral("thickness")), 4);
    look.alpha = positive_or(snapshot.value(QStringLiteral("alpha")), 90);
    look.use_image_cursor = snapshot.value(QStringLiteral("use_image_cursor")).toBool();
    const QVariant color = snapshot.value(QStringLiteral("color"));
    // The color may come as a QColor or as a list of numbers. Any other type, or an invalid
    // QColor, leaves the default in place.
    if (color.metaType().id() == QMetaType::QColor) {
        const QColor c = color.value<QColor>();
        if (c.isValid()) look.color = c.name(QColor::HexRgb).toUpper();
    } else if (color.metaType().id() == QMetaType::QVariantList ||
               color.metaType().id() == QMetaType::QStringList) {
        const QVariantList parts = color.toList();
        int rgb[3] = {0, 0, 0};
        // At least three parts are needed, and those after the third are ignored. The list (255,
        // 300, -4) is clamped to 255, 255, 0 and becomes "#FFFF00".
        bool usable = parts.size() >= 3;
        for (int i = 0; usable && i < 3; ++i) {
            const QMetaType::Type type = QMetaType::Type(parts[i].metaType().id());
            const bool number = type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::LongLong ||
                                type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float;
            // The first part that is not a number ends the loop and rejects the whole list, so
            // digits held as strings are not converted.
            usable = number;
            rgb[i] = std::clamp(int(parts[i].toDouble()), 0, 255);
        }
        if (usable) look.color = QColor(rgb[0], rgb[1], rgb[2]).name(QColor::HexRgb).toUpper();
    }
    return look;
}

// Any of the three pointers may be null; the handlers and refreshes check before use, and a tool
// without its controller shows as unavailable.
ToolsTab::ToolsTab(QObject* parent, Overlay* overlay, RagexeOptimizerController* optimizer,
                   HudMagnifierController* magnifier)
    : QObject(parent), overlay_(overlay), optimizer_(optimizer), magnifier_(magnifier) {}

// The equal stretch factors share the page's spare height among the cards. The tools' state is not
// read here, so the cards show their initial texts until refresh_tools_tab runs.
void ToolsTab::build_tools(QWidget* page) {
    page->setStyleSheet(tools_tab_style_sheet());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(build_cursor_card(page), 1);
    layout->addWidget(build_optimizer_card(page), 1);
    layout->addWidget(build_magnifier_card(page), 1);
}

namespace {
// Icon beside title and description, the buttons below indented under the text.
void lay_out_head_and_buttons(ToolCard* card, QWidget* icon, const QList<QPushButton*>& buttons) {
    auto* column = new QVBoxLayout();
    column->setSpacing(8);
    auto* head = new QHBoxLayout();
    head->setSpacing(12);
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    text->addWidget(card->title());
    text->addWidget(card->description());
    head->addLayout(text, 1);
    column->addLayout(head);
    auto* row = new QHBoxLayout();
    // 66 is the 54-pixel icon plus the 12-pixel gap beside it, which puts the first button exactly
    // under the text. Change it together with either of those.
    row->setContentsMargins(66, 0, 0, 0);
    row->setSpacing(8);
    for (QPushButton* b : buttons) row->addWidget(b, 0, Qt::AlignLeft);
    row->addStretch(1);
    column->addLayout(row);
    // The rows stay together in the middle of a card taller than they need.
    card->body()->addStretch(1);
    card->body()->addLayout(column);
    card->body()->addStretch(1);
}
}  // namespace

QWidget* ToolsTab::build_cursor_card(QWidget* page) {
    auto* card = new ToolCard(QStringLiteral("마우스 커서 묶음"),
                              QStringLiteral("마우스 커서 주변을 강조하여 시인성을 높여줍니다."), page);
    cursor_preview = new CursorPreview(card);
    // Same size as the labels from make_tool_icon, which the button indent in
    // lay_out_head_and_buttons relies on.
    cursor_preview->setFixedSize(54, 54);
    cursor_preview->setAttribute(Qt::WA_TranslucentBackground);
    cursor_preview->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    btn_cursor_settings = make_button(QStringLiteral("⚙  커서 강조 설정 열기"), QStringLiteral("ToolPrimaryBlue"), card);
    connect(btn_cursor_settings, &QPushButton::clicked, this, &ToolsTab::open_cursor_settings);
    lay_out_head_and_buttons(card, cursor_preview, {btn_cursor_settings});
    return card;
}

// Both buttons start out enabled; refresh_optimizer later leaves at most one of them enabled.
QWidget* ToolsTab::build_optimizer_card(QWidget* page) {
    auto* card = new ToolCard(QStringLiteral("라그나로크 최적화"),
                              QStringLiteral("Ragexe.exe의 CPU/전원 설정을 최적화하여 게임 성능을 안정화합니다."), page);
    optimizer_icon = make_tool_icon(QStringLiteral("🚀"), QStringLiteral("ToolIconOrange"), card);
    btn_optimizer_on = make_button(QStringLiteral("🚀  최적화 ON"), QStringLiteral("ToolPrimaryOrange"), card);
    btn_optimizer_off = make_button(QStringLiteral("■  최적화 OFF"), QStringLiteral("ToolSecondary"), card);
    connect(btn_optimizer_on, &QPushButton::clicked, this, &ToolsTab::tools_optimizer_on);
    connect(btn_optimizer_off, &QPushButton::clicked, this, &ToolsTab::tools_optimizer_off);
    lay_out_head_and_buttons(card, optimizer_icon, {btn_optimizer_on, btn_optimizer_off});
    return card;
}

QWidget* ToolsTab::build_magnifier_card(QWidget* page) {
    auto* card = new ToolCard(QStringLiteral("HUD 돋보기"),
                              QStringLiteral("라그나로크 창의 지정 영역을 확대해서 HUD로 표시합니다."), page);
    magnifier_icon = make_tool_icon(QStringLiteral("⌕"), QStringLiteral("ToolIconCyan"), card);
    btn_magnifier_toggle = make_button(QStringLiteral("돋보기 켜기"), QStringLiteral("ToolPrimaryBlue"), card);
    btn_magnifier_select = make_button(QStringLiteral("영역 설정"), QStringLiteral("ToolSecondary"), card);
    connect(btn_magnifier_toggle, &QPushButton::clicked, this, &ToolsTab::tools_magnifier_toggle);
    connect(btn_magnifier_select, &QPushButton::clicked, this, &ToolsTab::tools_magnifier_select);
    magnifier_notice = new QLabel(
        QStringLiteral("안내: Alt 또는 Ctrl 키를 누른 채로 돋보기를 드래그하면 위치를 이동할 수 있고,\n"
                       "같은 키를 누른 채 우측 하단 모서리를 드래그하면 창 크기를 조절할 수 있습니다"),
        card);
    magnifier_notice->setObjectName(QStringLiteral("ToolNotice"));
    magnifier_notice->setWordWrap(true);

    // This card does not use lay_out_head_and_buttons: the buttons and the notice sit in the text
    // column beside the icon, so they need no indent.
    auto* head = new QHBoxLayout();
    head->setSpacing(14);
    head->addWidget(magnifier_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(6);
    column->addWidget(card->title());
    column->addWidget(card->description());
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(btn_magnifier_toggle);
    row->addWidget(btn_magnifier_select);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(magnifier_notice);
    head->addLayout(column, 1);
    card->body()->addStretch(1);
    card->body()->addLayout(head);
    card->body()->addStretch(1);
    return card;
}

void ToolsTab::open_cursor_settings() {
    step("cursor settings", [&] {
        if (!overlay_) return;
        overlay_->open_cursor_settings();
        CursorSettingsDialog* dialog = overlay_->cursor_settings_dialog;
        // The overlay may hand back the same dialog on a later call. Without the mark each opening
        // would add another pair of connections, and one change would refresh the tab several
        // times.
        if (dialog && !dialog->property(CONNECTED_PROPERTY).toBool()) {
            connect(dialog, &CursorSettingsDialog::settingsChanged, this, &ToolsTab::refresh_tools_tab);
            connect(dialog, &QDialog::finished, this, &ToolsTab::refresh_tools_tab);
            dialog->setProperty(CONNECTED_PROPERTY, true);
        }
    });
    // Runs even when the step failed or there is no overlay, so the cards are brought up to date
    // either way.
    refresh_tools_tab();
}

void ToolsTab::tools_optimizer_on() {
    step("optimizer on", [&] {
        // The setting is stored before the start, so it stays on even if start() throws or there
        // is no controller.
        config().set_optimizer_start_enabled(true);
        if (optimizer_) optimizer_->start();
    });
    refresh_tools_tab();
}

void ToolsTab::tools_optimizer_off() {
    step("optimizer off", [&] {
        // Stops first and stores afterwards: if stop() throws, the start setting keeps its old
        // value.
        if (optimizer_) optimizer_->stop();
        config().set_optimizer_start_enabled(false);
    });
    refresh_tools_tab();
}

// Without a controller, or without an "enabled" entry in its snapshot, this is false.
bool ToolsTab::magnifier_running() const {
    return magnifier_ && magnifier_->snapshot().value(QStringLiteral("enabled")).toBool();
}

void ToolsTab::tools_magnifier_toggle() {
    step("magnifier switch", [&] {
        // Read once, before anything changes, so that the stored setting and the start or stop
        // below follow from the same state. Without a controller this is false, and the setting is
        // turned on.
        const bool running = magnifier_running();
        config().set_magnifier_start_enabled(!running);
        if (!magnifier_) return;
        if (running)
            magnifier_->stop();
        else
            magnifier_->start();
    });
    refresh_tools_tab();
}

void ToolsTab::tools_magnifier_select() {
    step("magnifier area", [&] {
        // A running magnifier can take the request at once. Otherwise it is switched on first,
        // start setting included, and the request follows after a delay.
        if (magnifier_running()) {
            magnifier_->request_selection();
            return;
        }
        config().set_magnifier_start_enabled(true);
        if (!magnifier_) return;
        magnifier_->start();
        // The program needs a moment to come up and watch the command file.
        QPointer<HudMagnifierController> target = magnifier_;
        // The controller is also the timer's context object, so Qt drops the call if the
        // controller is destroyed during the wait.
        QTimer::singleShot(SELECTION_REQUEST_DELAY_MS, magnifier_, [target] {
            // Needs its own step: when the timer fires, the surrounding one has long returned and
            // could not catch an exception thrown here.
            step("magnifier area request", [&] {
                if (target) target->request_selection();
            });
        });
    });
    // Runs before the delayed selection request, so the cards show the state right after the
    // start.
    refresh_tools_tab();
}

// Each card has its own step, so a snapshot that throws for one still lets the others update.
void ToolsTab::refresh_tools_tab() {
    step("cursor card", [&] { refresh_cursor(); });
    step("optimizer card", [&] { refresh_optimizer(); });
    step("magnifier card", [&] { refresh_magnifier(); });
}

void ToolsTab::refresh_cursor() {
    if (!cursor_preview) return;
    // Stays empty when there is no overlay or highlight; tools_cursor_look then supplies the
    // defaults, so the preview still draws something.
    QVariantMap snapshot;
    if (overlay_ && overlay_->cursor_highlight) snapshot = overlay_->cursor_highlight->snapshot();
    const ToolsCursorLook look = tools_cursor_look(snapshot);
    cursor_preview->set_style(look.size, look.thickness, QColor(look.color), look.alpha, look.use_image_cursor);
}

void ToolsTab::refresh_optimizer() {
    // The icon and both buttons are created together in build_optimizer_card, so this one check
    // covers all three.
    if (!optimizer_icon) return;
    const QVariantMap snapshot = optimizer_ ? optimizer_->snapshot() : QVariantMap{};
    const bool available = snapshot.value(QStringLiteral("available")).toBool();
    const bool running = snapshot.value(QStringLiteral("enabled")).toBool();
    optimizer_icon->setText(running ? QStringLiteral("🚀") : QStringLiteral("💤"));
    optimizer_icon->setStyleSheet(optimizer_icon_style(running));
    // Only the button that would change something is enabled: ON while stopped, OFF while running.
    // When the tool is unavailable, or has no controller, both are disabled.
    btn_optimizer_on->setEnabled(available && !running);
    btn_optimizer_off->setEnabled(available && running);
}

void ToolsTab::refresh_magnifier() {
    if (!magnifier_icon) return;
    const QVariantMap snapshot = magnifier_ ? magnifier_->snapshot() : QVariantMap{};
    const bool available = snapshot.value(QStringLiteral("available")).toBool();
    const bool running = snapshot.value(QStringLiteral("enabled")).toBool();
    btn_magnifier_toggle->setEnabled(available);
    // One button does both jobs, so its text and style class name the next action: while the
    // magnifier runs it offers to switch it off, in the secondary style.
    btn_magnifier_toggle->setText(running ? QStringLiteral("돋보기 끄기") : QStringLiteral("돋보기 켜기"));
    set_style_class(btn_magnifier_toggle, running ? QStringLiteral("ToolSecondary") : QStringLiteral("ToolPrimaryBlue"));
    // Stays enabled while the magnifier is stopped, because tools_magnifier_select starts it when
    // needed.
    btn_magnifier_select->setEnabled(available);
    magnifier_icon->setStyleSheet(magnifier_icon_style(running));
}

}  // namespace velmora
