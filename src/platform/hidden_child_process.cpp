#include "platform/hidden_child_process.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace velmora::platform {

void make_child_process_hidden(QProcess& process) {
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->flags |= CREATE_NO_WINDOW;
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_HIDE;
    });
#else
    (void)process;
#endif
}

}  // namespace velmora::platform
