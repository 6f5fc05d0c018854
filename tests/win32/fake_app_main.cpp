// Plays the installed program for the updater test: notes that it started
// (with its build's tag), reports a healthy start to a waiting updater as the
// program does once its settings window is up, and runs until the stop file
// appears.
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
    wchar_t self[MAX_PATH];
    const DWORD len = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self, len);
    dir.resize(dir.find_last_of(L'\\') + 1);
    if (GetFileAttributesW((dir + L".velmora_update\\journal").c_str()) != INVALID_FILE_ATTRIBUTES)
        std::ofstream((dir + L".velmora_update\\started").c_str()) << "ok\n";
    for (int i = 0; i < 600 && !stop.empty(); ++i) {
        if (GetFileAttributesW(stop.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(100);
    }
    return 0;
}
