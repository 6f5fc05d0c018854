#include "update/update_prompt_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

UpdatePromptDialog::UpdatePromptDialog(QWidget* parent, const QString& remote_version,
                                       bool show_later, const QString& changelog_text)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("업데이트"));
    setWindowIcon(QApplication::windowIcon());
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(10);

    auto* message = new QLabel(QStringLiteral("새 버전 v") + remote_version +
                                   QStringLiteral("이 준비되었습니다.\n지금 업데이트하시겠습니까?"),
                               this);
    message->setWordWrap(true);
    root->addWidget(message);

    if (!changelog_text.isEmpty()) {
        resize(420, 320);
        auto* heading = new QLabel(QStringLiteral("업데이트 내용"), this);
        heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
        root->addWidget(heading);
        auto* notes = new QPlainTextEdit(this);
        notes->setObjectName(QStringLiteral("changelog"));
        notes->setReadOnly(true);
        notes->setPlainText(changelog_text);
        notes->setMinimumHeight(150);
        root->addWidget(notes, 1);
    } else {
        resize(340, 145);
    }

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    auto* update = new QPushButton(QStringLiteral("지금 업데이트"), this);
    buttons->addWidget(update);
    connect(update, &QPushButton::clicked, this, [this] {
        choice = QStringLiteral("update");
        accept();
    });
    if (show_later) {
        auto* later = new QPushButton(QStringLiteral("3일 후 알림"), this);
        buttons->addWidget(later);
        connect(later, &QPushButton::clicked, this, [this] {
            choice = QStringLiteral("later");
            accept();
        });
    } else {
        auto* close = new QPushButton(QStringLiteral("닫기"), this);
        buttons->addWidget(close);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    }
    root->addLayout(buttons);
}

}  // namespace velmora
