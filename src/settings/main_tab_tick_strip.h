#pragma once

#include <QWidget>

namespace velmora {

// The row of five marks under a slider of the main tab: a transparent strip
// 8 px high whose marks line up with the slider's stops.
class MainTabTickStrip : public QWidget {
    Q_OBJECT
  public:
    static constexpr int MARKS = 5;
    static constexpr int SIDE_MARGIN = 7;

    explicit MainTabTickStrip(QWidget* parent = nullptr);

    // x of mark i (0 .. MARKS-1) for a strip `width` pixels wide.
    static int mark_x(int i, int width);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora
