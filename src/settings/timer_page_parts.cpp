/*
 * Provides the building blocks of a timer page: a column header, a separator, a scrolling list of
 * rows, and the conversion of a stored entry into timer values. The list's layout ends in a
 * stretch that keeps the rows at the top. append_timer_row and clear_timer_rows both rely on that
 * stretch staying the last item.
 */
#include "settings/timer_page_parts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velmora {

QWidget* build_timer_header(QWidget* parent, const QList<TimerColumn>& columns,
                            const QMargins& margins, int spacing) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("TimerHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("QWidget#TimerHeader { background-color: #2b2b2b; }"));
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(margins);
    grid->setHorizontalSpacing(spacing);
    for (int c = 0; c < columns.size(); ++c) {
        auto* label = new QLabel(columns[c].title);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #e8e8e8; background: transparent; font-size: 10pt;"));
        grid->setColumnMinimumWidth(c, columns[c].width);
        grid->addWidget(centered_cell(header, label, columns[c].width), 0, c);
    }
    // An extra empty column takes the spare width, so the titled columns keep theirs.
    grid->setColumnStretch(columns.size(), 1);
    return header;
}

QFrame* build_timer_separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: #555555; color: #555555; border: none;"));
    return line;
}

TimerListArea build_timer_list_area(QWidget* parent) {
    TimerListArea area;
    area.scroll = new QScrollArea(parent);
    area.scroll->setWidgetResizable(true);
    area.scroll->setFrameShape(QFrame::NoFrame);
    area.scroll->setStyleSheet(QStringLiteral("QScrollArea { background-color: #2b2b2b; }"));
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    area.list = new QWidget();
    area.list->setObjectName(QStringLiteral("TimerList"));
    area.list->setAttribute(Qt::WA_StyledBackground);
    area.list->setStyleSheet(
        QStringLiteral("QWidget#TimerList { background-color: #2b2b2b; color: #e8e8e8; }"));
    area.layout = new QVBoxLayout(area.list);
    area.layout->setContentsMargins(6, 6, 6, 6);
    area.layout->setSpacing(4);
    area.layout->addStretch(1);
    area.scroll->setWidget(area.list);
    return area;
}

void clear_timer_rows(QVBoxLayout* layout) {
    if (!layout) return;
    // Stops at one item, the trailing stretch. takeAt gives up the layout item but not its widget,
    // so the two are freed separately; deleteLater lets a row's own signal handler trigger the
    // clearing.
    while (layout->count() > 1) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

void append_timer_row(QVBoxLayout* layout, QWidget* row) {
    // Inserts just before the stretch: with two rows the count is 3 and the new row goes to index
    // 2. An empty layout gives index 0.
    layout->insertWidget(std::max(0, layout->count() - 1), row);
}

// Adding the content to the layout makes the box its parent, so content may arrive without one.
QWidget* centered_cell(QWidget* parent, QWidget* content, int width) {
    auto* box = new QWidget(parent);
    box->setFixedWidth(width);
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(content, 0, Qt::AlignCenter);
    return box;
}

EntryTimer timer_from_entry(const QVariantMap& entry, int default_duration,
                            const QString& default_name) {
    EntryTimer t;
    t.duration = default_duration;
    const QVariant raw = entry.value(QStringLiteral("duration_sec"));
    bool ok = false;
    const double d = raw.isValid() ? raw.toDouble(&ok) : 0.0;
    // The range is checked before the cast because converting a double outside int's range is
    // undefined. 90.7 becomes 90, while 0.5, unreadable text, infinity or a missing value keeps
    // the default.
    if (ok && std::isfinite(d) && d >= 1.0 && d <= 2147483647.0) t.duration = int(d);
    // Keeps the alert below the duration: 300 and 11 give 10, 10 gives 9, and 1 gives 0.
    t.alert_sec = t.duration <= 10 ? std::max(0, t.duration - 1) : 10;
    t.icon = entry.value(QStringLiteral("icon_path")).toString().trimmed();
    t.icon.replace(QLatin1Char('\\'), QLatin1Char('/'));
    t.name = entry.value(QStringLiteral("name")).toString().trimmed();
    if (t.name.isEmpty()) t.name = default_name;
    return t;
}

}  // namespace velmora
