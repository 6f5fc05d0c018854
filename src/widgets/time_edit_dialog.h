#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

namespace velmora {

// Modal hours/minutes/seconds entry; value_text() gives the chosen time as H:MM:SS.
class TimeEditDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TimeEditDialog(QWidget* parent = nullptr,
                            const QString& title = QStringLiteral("시간 입력"),
                            const QString& initial_text = QStringLiteral("0:00"));

    QString value_text() const;
    QSpinBox* hours_spin() const { return hour_; }
    QSpinBox* minutes_spin() const { return min_; }
    QSpinBox* seconds_spin() const { return sec_; }

  private:
    void refresh_preview();

    QSpinBox* hour_ = nullptr;
    QSpinBox* min_ = nullptr;
    QSpinBox* sec_ = nullptr;
    QLabel* preview_ = nullptr;
};

}  // namespace velmora
