#pragma once

#include "dbsearch/ro_db_icon.h"
#include "dbsearch/ro_db_matcher.h"

#include <QDialog>
#include <QVariantMap>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace velmora {

class ImeSearchLineEdit;
struct RoDbSnapshot;

// "타이머 추가": finds a skill or item of the game database by part of its
// name or its initial consonants; the caller reads selected_entry() once accepted.
class RoDbSearchDialog : public QDialog {
    Q_OBJECT
  public:
    explicit RoDbSearchDialog(QWidget* parent = nullptr);
    ~RoDbSearchDialog() override;

    // The chosen row (keys kind, name, icon_path, duration_sec, duration_raw), or none.
    std::optional<QVariantMap> selected_entry() const { return _selected_entry; }
    // The database this dialog reads ("" when none was found).
    QString db_path() const { return _db_path; }

    // Lists the matches of the current search text (the debounce calls it).
    void reload();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void _on_search_text_changed();
    void _on_current_row_changed(int row);
    void _accept_current();
    std::shared_ptr<const RoDbSnapshot> _snapshot();

    QString _db_path;
    // The keyword the list shows the matches of.
    QString _listed_keyword;
    std::optional<QVariantMap> _selected_entry;
    std::optional<QVariantMap> _current_entry;
    RoDbIconCache _icons;
    IncrementalRanker _ranker;
    // Kept alive while the ranker remembers matches of its rows.
    std::shared_ptr<const RoDbSnapshot> _ranked;

    QLabel* _info = nullptr;
    ImeSearchLineEdit* _search = nullptr;
    QListWidget* _list = nullptr;
    QPushButton* _add = nullptr;
    QPushButton* _cancel = nullptr;
    QTimer* _debounce = nullptr;
};

}  // namespace velmora
