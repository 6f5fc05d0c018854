#include "platform/console_output.h"

#include <windows.h>

namespace velmora::platform {

void print_to_console(const QString& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out && out != INVALID_HANDLE_VALUE && !GetConsoleMode(out, &mode)) {
        // Redirected to a file or a pipe: UTF-8 bytes, as on every other system.
        const QByteArray bytes = text.toUtf8();
        DWORD written = 0;
        WriteFile(out, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
        return;
    }
    if (!out || out == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) return;
    }
    // A console shows Korean only when given UTF-16, whatever its code page.
    const std::wstring wide = text.toStdWString();
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), DWORD(wide.size()), &written, nullptr);
}

}  // namespace velmora::platform
