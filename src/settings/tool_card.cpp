/*
 * Creates the frame and labels of a tool card, leaving their arrangement to the caller.
 */
#include "settings/tool_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

// The labels are children of the card but are in no layout yet; the caller must place them through
// body().
ToolCard::ToolCard(const QString& title, const QString& description, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ToolCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(14, 10, 14, 10);
    body_->setSpacing(6);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("ToolTitle"));
    description_ = new QLabel(description, this);
    description_->setObjectName(QStringLiteral("ToolDesc"));
    description_->setWordWrap(true);
}

QLabel* make_tool_icon(const QString& text, const QString& style_class, QWidget* parent) {
    auto* icon = new QLabel(text, parent);
    // The object name serves as the style class, matched by #name selectors in a style sheet.
    icon->setObjectName(style_class);
    icon->setFixedSize(54, 54);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

}  // namespace velmora
