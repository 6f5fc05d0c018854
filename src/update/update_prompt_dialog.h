#pragma once

#include <QDialog>
#include <QString>

namespace velmora {

// Offers a new version with its change notes. After exec(), `choice` is
// "update", "later" or "cancel".
class UpdatePromptDialog : public QDialog {
    Q_OBJECT
public:
    UpdatePromptDialog(QWidget* parent, const QString& remote_version, bool show_later,
                       const QString& changelog_text);

    QString choice = QStringLiteral("cancel");
};

}  // namespace velmora
