#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace velmora {

// What the update check shows and starts, behind one seam so tests can answer
// the boxes and watch the hand-over without a player or a second process.
class UpdateUi {
public:
    virtual ~UpdateUi() = default;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    // Shows the prompt; returns its choice ("update", "later" or "cancel").
    virtual QString prompt(QWidget* parent, const QString& version, bool show_later,
                           const QString& changelog) = 0;
    // Starts the updater detached; false when it could not be started.
    virtual bool start_detached(const QString& program, const QStringList& args,
                                const QString& working_dir) = 0;
    virtual void quit_application() = 0;
};

// Message boxes, the prompt dialog, a real detached process and the normal quit.
class DialogUpdateUi : public UpdateUi {
public:
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    QString prompt(QWidget* parent, const QString& version, bool show_later,
                   const QString& changelog) override;
    bool start_detached(const QString& program, const QStringList& args,
                        const QString& working_dir) override;
    void quit_application() override;
};

}  // namespace velmora
