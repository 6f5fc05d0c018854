#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QVariantMap>

class QFrame;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace velmora {

// One column of a timer list: its minimum width and its header title.
struct TimerColumn {
    int width = 0;
    QString title;
};

// The header strip above a timer list: each title centred in a box of exactly its column's width.
QWidget* build_timer_header(QWidget* parent, const QList<TimerColumn>& columns,
                            const QMargins& margins, int spacing);
// The plain 1-pixel line under the header.
QFrame* build_timer_separator(QWidget* parent);

// The scroll area with the list widget whose layout always ends with a stretch.
struct TimerListArea {
    QScrollArea* scroll = nullptr;
    QWidget* list = nullptr;
    QVBoxLayout* layout = nullptr;
};
TimerListArea build_timer_list_area(QWidget* parent);
// Detaches and deletes later every item of the list but the final stretch.
void clear_timer_rows(QVBoxLayout* layout);
// Adds a row above the final stretch.
void append_timer_row(QVBoxLayout* layout, QWidget* row);

// `content` centred in a box of exactly `width` pixels.
QWidget* centered_cell(QWidget* parent, QWidget* content, int width);

// The timer a database entry gives: name, icon and duration from the entry,
// the alert 10 s before the end (one second before it for short timers).
struct EntryTimer {
    QString name;
    QString icon;
    int duration = 0;
    int alert_sec = 0;
};
EntryTimer timer_from_entry(const QVariantMap& entry, int default_duration,
                            const QString& default_name);

}  // namespace velmora
