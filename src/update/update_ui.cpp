#include "update/update_ui.h"

#include "update/update_prompt_dialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>

namespace velmora {

void DialogUpdateUi::warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

void DialogUpdateUi::information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

QString DialogUpdateUi::prompt(QWidget* parent, const QString& version, bool show_later,
                               const QString& changelog) {
    QPointer<UpdatePromptDialog> dlg = new UpdatePromptDialog(parent, version, show_later, changelog);
    dlg->exec();
    if (!dlg) return QStringLiteral("cancel");
    const QString choice = dlg->choice;
    delete dlg.data();
    return choice;
}

bool DialogUpdateUi::start_detached(const QString& program, const QStringList& args,
                                    const QString& working_dir) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setWorkingDirectory(working_dir);
    // The updater waits for this process to end before it touches any file.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_UPDATE_WAIT_PID"),
               QString::number(QCoreApplication::applicationPid()));
    p.setProcessEnvironment(env);
#ifdef Q_OS_WIN
    p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* a) {
        a->flags |= 0x08000000;  // CREATE_NO_WINDOW
    });
#endif
    return p.startDetached();
}

void DialogUpdateUi::quit_application() { QCoreApplication::quit(); }

}  // namespace velmora
