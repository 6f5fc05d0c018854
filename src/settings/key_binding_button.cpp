/*
 * Fits a key binding's text into a narrow button. set_binding keeps the whole string as text and
 * tooltip, and each paint asks fitted_label for a font and string measured against label_rect.
 * Nothing is cached, so a change of size, font or text shows at the next paint.
 */
#include "settings/key_binding_button.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace velmora {

KeyBindingButton::KeyBindingButton(const QString& binding, QWidget* parent) : QPushButton(parent) {
    // The usual 8 px side padding would leave 38 of the 56 pixels for the text.
    setStyleSheet(QStringLiteral("QPushButton { padding-left: 1px; padding-right: 1px; }"));
    set_binding(binding);
}

void KeyBindingButton::set_binding(const QString& binding) {
    setText(binding);
    setToolTip(binding);
}

QRect KeyBindingButton::label_rect() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
}

KeyBindingButton::Label KeyBindingButton::fitted_label() const {
    const QString binding = text();
    const int width = label_rect().width();
    QFont f = font();
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the resolved size.
    const int base_px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // A base font already under the minimum becomes its own minimum, so the loop still runs once.
    const int min_px = std::min(base_px, MIN_PIXEL_SIZE);
    for (int px = base_px; px >= min_px; --px) {
        f.setPixelSize(px);
        // Unstretched is 100, so 12 px is tried at 100, 95 … 75 before 11 px at 100.
        for (int stretch = QFont::Unstretched; stretch >= MIN_STRETCH; stretch -= 5) {
            f.setStretch(stretch);
            if (QFontMetrics(f).horizontalAdvance(binding) <= width) return {f, binding};
        }
    }
    f.setPixelSize(min_px);
    f.setStretch(MIN_STRETCH);
    return {f, QFontMetrics(f).elidedText(binding, Qt::ElideRight, width)};
}

void KeyBindingButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The style draws the frame only; with the text left in, the label would be painted twice.
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    const Label label = fitted_label();
    p.setFont(label.font);
    style()->drawItemText(&p, label_rect(), Qt::AlignCenter | Qt::TextSingleLine, opt.palette,
                          isEnabled(), label.text, QPalette::ButtonText);
}

}  // namespace velmora
