#pragma once

#include "update/update_ui.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::testing {

// Answers the update boxes like a scripted player and records what was shown.
class RecordingUpdateUi : public UpdateUi {
public:
    struct Box {
        QString kind;  // "warning" or "information"
        QString title;
        QString text;
    };
    struct Prompt {
        QString version;
        bool show_later = false;
        QString changelog;
    };
    struct Start {
        QString program;
        QStringList args;
        QString working_dir;
    };

    QString choice = QStringLiteral("cancel");  // what the player picks in the prompt
    bool start_ok = true;
    QList<Box> boxes;
    QList<Prompt> prompts;
    QList<Start> starts;
    int quits = 0;

    void warning(QWidget*, const QString& title, const QString& text) override {
        boxes.append({QStringLiteral("warning"), title, text});
    }
    void information(QWidget*, const QString& title, const QString& text) override {
        boxes.append({QStringLiteral("information"), title, text});
    }
    QString prompt(QWidget*, const QString& version, bool show_later,
                   const QString& changelog) override {
        prompts.append({version, show_later, changelog});
        return choice;
    }
    bool start_detached(const QString& program, const QStringList& args,
                        const QString& working_dir) override {
        starts.append({program, args, working_dir});
        return start_ok;
    }
    void quit_application() override { ++quits; }
};

}  // namespace velmora::testing
