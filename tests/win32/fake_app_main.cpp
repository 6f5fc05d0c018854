// Plays the installed program for the updater test: notes that it started
// (with its build's tag) and runs until the stop file appears.
#include <windows.h>

#include <fstream>
#include <string>

namespace {
std::wstring env(const wchar_t* name) {
    wchar_t buf[1024];
    const DWORD n = GetEnvironmentVariableW(name, buf, 1024);
    return n && n < 1024 ? std::wstring(buf, n) : std::wstring();
}
}  // namespace

int main() {
    const std::wstring marker = env(L"VELMORA_FAKE_MARKER");
    const std::wstring stop = env(L"VELMORA_FAKE_STOP");
    if (!marker.empty()) {
        std::ofstream out(marker.c_str(), std::ios::app);
        out << "started " << FAKE_APP_TAG << "\n";
    }
    for (int i = 0; i < 600 && !stop.empty(); ++i) {
        if (GetFileAttributesW(stop.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(100);
    }
    return 0;
}
