// Stands in for powercfg.exe, which Wine lacks: keeps the active scheme in
// %VELMORA_POWERCFG_DIR%\scheme.txt and appends every call to calls.txt. With
// no_high.txt there, the high-performance scheme is not offered at all; with
// refuse_set.txt there, every switch fails.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

const char* ORIGINAL = "381b4222-f694-41f0-9685-ff5bb260df2e";
const char* HIGH_PERFORMANCE = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

std::wstring state_dir() {
    const wchar_t* dir = _wgetenv(L"VELMORA_POWERCFG_DIR");
    return dir && *dir ? dir : L"C:\\velmora_powercfg";
}

std::string narrow(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

std::string read_scheme(const std::wstring& path) {
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return ORIGINAL;
    char buffer[128] = {};
    const size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    std::string s(buffer, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s.empty() ? ORIGINAL : s;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring dir = state_dir();
    CreateDirectoryW(dir.c_str(), nullptr);
    std::string call;
    for (int i = 1; i < argc; ++i) call += (i > 1 ? " " : "") + narrow(argv[i]);
    if (FILE* log = _wfopen((dir + L"\\calls.txt").c_str(), L"ab")) {
        fprintf(log, "%s\n", call.c_str());
        fclose(log);
    }
    const std::wstring scheme_file = dir + L"\\scheme.txt";
    if (argc == 2 && std::wstring(argv[1]) == L"/getactivescheme") {
        printf("Power Scheme GUID: %s  (Balanced)\r\n", read_scheme(scheme_file).c_str());
        return 0;
    }
    const bool no_high = GetFileAttributesW((dir + L"\\no_high.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    if (argc == 2 && std::wstring(argv[1]) == L"/list") {
        printf("Power Scheme GUID: %s  (Balanced)\r\n", ORIGINAL);
        if (!no_high) printf("Power Scheme GUID: %s  (High performance)\r\n", HIGH_PERFORMANCE);
        return 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"/setactive") {
        if (no_high && std::wstring(argv[2]) == L"SCHEME_MIN") return 1;
        if (GetFileAttributesW((dir + L"\\refuse_set.txt").c_str()) != INVALID_FILE_ATTRIBUTES) return 1;
        const std::string target = std::wstring(argv[2]) == L"SCHEME_MIN" ? HIGH_PERFORMANCE : narrow(argv[2]);
        FILE* f = _wfopen(scheme_file.c_str(), L"wb");
        if (!f) return 1;
        fprintf(f, "%s\n", target.c_str());
        fclose(f);
        return 0;
    }
    return 1;
}
