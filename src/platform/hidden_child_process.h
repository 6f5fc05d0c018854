#pragma once

class QProcess;

namespace velmora::platform {

// Makes a child start without a console and with its window hidden
// (CREATE_NO_WINDOW, SW_HIDE on Windows); nothing to do elsewhere.
void make_child_process_hidden(QProcess& process);

}  // namespace velmora::platform
