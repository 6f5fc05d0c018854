#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace velmora {

// One tool on the "도구모음" page: a rounded frame (style class ToolCard)
// that grows in both directions, with a title and a word-wrapped description
// for the caller to place.
class ToolCard : public QFrame {
    Q_OBJECT
  public:
    ToolCard(const QString& title, const QString& description, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return body_; }
    QLabel* title() const { return title_; }
    QLabel* description() const { return description_; }

  private:
    QVBoxLayout* body_;
    QLabel* title_;
    QLabel* description_;
};

// A 54 x 54 icon label, centred, with a style class.
QLabel* make_tool_icon(const QString& text, const QString& style_class, QWidget* parent);

}  // namespace velmora
