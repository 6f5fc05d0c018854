// The updater built for Windows replaces a running program's files once that
// program has ended, then starts it again.
#include "test_windows.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using velmora::testing::exe_dir;
using velmora::testing::wait_until;

namespace {
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

HANDLE start(const fs::path& exe, const std::wstring& args) {
    std::wstring cmd = L"\"" + exe.wstring() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        exe.parent_path().c_str(), &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}
}  // namespace

TEST(Win32Updater, ReplacesTheProgramAfterItEndsAndRestartsIt) {
    const fs::path bin(exe_dir());
    const fs::path root = fs::temp_directory_path() / L"velmora_updater_test";
    fs::remove_all(root);
    const fs::path install = root / L"설치 폴더";  // a Korean name with a blank
    const fs::path extracted = root / L"velmora_update_w1" / L"extracted" / L"Velmora";
    fs::create_directories(install / L"resources");
    fs::create_directories(extracted / L"resources");
    fs::copy_file(bin / L"fake_app_old.exe", install / L"Velmora.exe");
    std::ofstream(install / L"resources" / L"edition.txt") << "old";
    fs::copy_file(bin / L"fake_app_new.exe", extracted / L"Velmora.exe");
    fs::copy_file(bin / L"updater.exe", extracted / L"updater.exe");
    std::ofstream(extracted / L"resources" / L"edition.txt") << "new";

    const fs::path marker = root / L"marker.txt";
    const fs::path stop = root / L"stop";
    SetEnvironmentVariableW(L"VELMORA_FAKE_MARKER", marker.c_str());
    SetEnvironmentVariableW(L"VELMORA_FAKE_STOP", stop.c_str());

    HANDLE old_program = start(install / L"Velmora.exe", L"");
    ASSERT_TRUE(old_program);
    ASSERT_TRUE(wait_until([&] { return read(marker).find("started old") != std::string::npos; }, 20000));
    SetEnvironmentVariableW(L"VELMORA_UPDATE_WAIT_PID",
                            std::to_wstring(GetProcessId(old_program)).c_str());
    HANDLE updater = start(extracted / L"updater.exe",
                           L"\"" + (install / L"Velmora.exe").wstring() + L"\" \"" +
                               (extracted / L"Velmora.exe").wstring() + L"\" 2.2.0");
    SetEnvironmentVariableW(L"VELMORA_UPDATE_WAIT_PID", nullptr);
    ASSERT_TRUE(updater);

    // While the program runs, the updater waits and touches nothing.
    EXPECT_EQ(WaitForSingleObject(updater, 1500), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(read(install / L"Velmora.exe"), read(bin / L"fake_app_old.exe"));

    std::ofstream(stop) << "stop";
    ASSERT_EQ(WaitForSingleObject(old_program, 20000), DWORD(WAIT_OBJECT_0));
    ASSERT_EQ(WaitForSingleObject(updater, 60000), DWORD(WAIT_OBJECT_0));
    DWORD code = 99;
    GetExitCodeProcess(updater, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(updater);
    CloseHandle(old_program);

    EXPECT_EQ(read(install / L"Velmora.exe"), read(bin / L"fake_app_new.exe"));
    EXPECT_EQ(read(install / L"resources" / L"edition.txt"), "new");
    EXPECT_TRUE(fs::exists(install / L"updater.exe"));
    EXPECT_FALSE(fs::exists(install / L".velmora_update"));
    // The new build was started by the updater.
    EXPECT_TRUE(wait_until([&] { return read(marker).find("started new") != std::string::npos; }, 20000));
    // The temporary folder is cleared but for the updater itself, which
    // Windows keeps while it runs (the program removes it at a later check).
    const fs::path tmp = root / L"velmora_update_w1";
    EXPECT_TRUE(wait_until([&] { return !fs::exists(extracted / L"Velmora.exe"); }, 10000));
    std::size_t left = 0;
    if (fs::exists(tmp))
        for (auto& e : fs::recursive_directory_iterator(tmp))
            if (e.is_regular_file()) {
                ++left;
                EXPECT_EQ(e.path().filename().wstring(), L"updater.exe");
            }
    EXPECT_LE(left, 1u);
    SetEnvironmentVariableW(L"VELMORA_FAKE_MARKER", nullptr);
    SetEnvironmentVariableW(L"VELMORA_FAKE_STOP", nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
}
