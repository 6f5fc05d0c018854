#include "dbsearch/ro_db_search_dialog.h"

#include "dbsearch/ime_search_line_edit.h"
#include "dbsearch/ro_db_file.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int SEARCH_DEBOUNCE_MS = 20;
constexpr int MAX_RESULTS = 80;
constexpr int ENTRY_ROLE = Qt::UserRole + 1;
}  // namespace

RoDbSearchDialog::RoDbSearchDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("타이머 추가"));
    setModal(true);
    setWindowIcon(QApplication::windowIcon());
    resize(520, 460);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(8);

    _info = new QLabel(this);
    _info->setObjectName(QStringLiteral("ro_db_info"));
    _info->setWordWrap(true);
    root->addWidget(_info);

    _search = new ImeSearchLineEdit(this);
    _search->setObjectName(QStringLiteral("ro_db_search"));
    _search->setPlaceholderText(QStringLiteral("스킬/아이템 이름 검색"));
    root->addWidget(_search);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("ro_db_list"));
    _list->setIconSize(QSize(28, 28));
    root->addWidget(_list, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _add = new QPushButton(QStringLiteral("추가"), this);
    _cancel = new QPushButton(QStringLiteral("취소"), this);
    // Enter belongs to the search field; no button may take it as a default.
    for (QPushButton* b : {_add, _cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    _debounce = new QTimer(this);
    _debounce->setSingleShot(true);
    _debounce->setInterval(SEARCH_DEBOUNCE_MS);

    connect(_search, &ImeSearchLineEdit::searchTextChanged, this,
            &RoDbSearchDialog::_on_search_text_changed);
    connect(_debounce, &QTimer::timeout, this, &RoDbSearchDialog::reload);
    connect(_list, &QListWidget::currentRowChanged, this,
            &RoDbSearchDialog::_on_current_row_changed);
    connect(_list, &QListWidget::itemDoubleClicked, this, [this] { _accept_current(); });
    connect(_search, &QLineEdit::returnPressed, this, &RoDbSearchDialog::_accept_current);
    connect(_add, &QPushButton::clicked, this, &RoDbSearchDialog::_accept_current);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);

    _db_path = find_ro_db_path();
    // Reading the rows now keeps the first keystroke as quick as the rest.
    if (!_db_path.isEmpty()) _snapshot();
    reload();
}

RoDbSearchDialog::~RoDbSearchDialog() = default;

std::shared_ptr<const RoDbSnapshot> RoDbSearchDialog::_snapshot() {
    return RoDbCache::instance().get(_db_path);
}

void RoDbSearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(0, _search, [s = _search] { s->setFocus(Qt::OtherFocusReason); });
}

void RoDbSearchDialog::_on_search_text_changed() { _debounce->start(); }

void RoDbSearchDialog::reload() {
    const QString keyword = _search->current_search_text().trimmed();
    _debounce->stop();
    _listed_keyword = keyword;
    {
        const QSignalBlocker block(_list);
        _list->clear();
    }
    _current_entry.reset();

    if (_db_path.isEmpty()) {
        _info->setText(QStringLiteral("ro_data.db를 찾지 못했습니다. data 폴더 또는 exe 옆에 둬."));
        _add->setEnabled(false);
        return;
    }
    _info->setText(QStringLiteral("DB: ") + _db_path);
    _add->setEnabled(true);
    if (keyword.isEmpty()) return;

    const auto snap = _snapshot();
    if (snap != _ranked) {
        _ranker.reset();
        _ranked = snap;
    }
    const std::vector<int> hits = _ranker.rank(snap->names, keyword, MAX_RESULTS);
    {
        const QSignalBlocker block(_list);
        for (int index : hits) {
            const RoDbRow& row = snap->rows[std::size_t(index)];
            auto* item = new QListWidgetItem(ro_db_item_text(row));
            item->setData(ENTRY_ROLE, ro_db_entry_map(row));
            const QIcon icon = _icons.icon(ro_db_text(row.icon_path));
            if (!icon.isNull()) item->setIcon(icon);
            _list->addItem(item);
        }
    }
    if (_list->count() > 0) {
        _list->setCurrentRow(0);
        _on_current_row_changed(0);
    }
}

void RoDbSearchDialog::_on_current_row_changed(int row) {
    QListWidgetItem* item = row >= 0 ? _list->item(row) : nullptr;
    if (item)
        _current_entry = item->data(ENTRY_ROLE).toMap();
    else
        _current_entry.reset();
}

void RoDbSearchDialog::_accept_current() {
    // Enter right after a keystroke comes before the debounce (or even before
    // the field reported the text): take the row of what is typed now.
    if (_debounce->isActive() || _search->current_search_text().trimmed() != _listed_keyword) reload();
    QListWidgetItem* item = _list->currentItem();
    if (item) {
        QVariantMap entry = item->data(ENTRY_ROLE).toMap();
        entry["icon_path"] = ro_db_icon_value(entry.value("icon_path").toString());
        _selected_entry = entry;
    } else {
        _selected_entry.reset();
    }
    accept();
}

}  // namespace velmora
