// Elevation, the elevated relaunch's argument quoting and the application
// user model id.
#include "platform/win32/win32_shell.h"
#include "platform/win32/windows_command_line.h"
#include "test_windows.h"

#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

using namespace velmora::platform::win32;

namespace {

// What CommandLineToArgvW makes of a program name followed by `line`.
std::vector<std::wstring> parse_back(const std::wstring& line) {
    int argc = 0;
    const std::wstring full = L"prog.exe " + line;
    wchar_t** argv = CommandLineToArgvW(full.c_str(), &argc);
    std::vector<std::wstring> out;
    for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
    LocalFree(argv);
    return out;
}

const std::vector<std::pair<std::wstring, std::wstring>>& quoting_table() {
    static const std::vector<std::pair<std::wstring, std::wstring>> table = {
        {L"plain", L"\"plain\""},
        {L"", L"\"\""},
        {L"with space", L"\"with space\""},
        {L"C:\\Program Files\\Velmora\\velmora.exe",
         L"\"C:\\Program Files\\Velmora\\velmora.exe\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\dir\\", L"\"C:\\dir\\\\\""},
        {L"C:\\dir\\\\", L"\"C:\\dir\\\\\\\\\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"\\\\server\\share", L"\"\\\\server\\share\""},
        {L"tab\there", L"\"tab\there\""},
        {L"한글 경로\\", L"\"한글 경로\\\\\""},
    };
    return table;
}

}  // namespace

TEST(Win32CommandLine, EachArgumentIsQuotedByTheWindowsRules) {
    for (const auto& [argument, quoted] : quoting_table()) {
        EXPECT_EQ(quote_windows_argument(argument), quoted);
        // The decisive check: Windows' own parser gives the argument back.
        const auto back = parse_back(quoted);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0], argument);
    }
}

TEST(Win32CommandLine, JoinedLineParsesBackToTheSameVector) {
    std::vector<std::wstring> argv;
    for (const auto& row : quoting_table()) argv.push_back(row.first);
    EXPECT_EQ(parse_back(build_windows_command_line(argv)), argv);
    EXPECT_EQ(build_windows_command_line({}), L"");
}

TEST(Win32Shell, WineRunsTestsAsAdministrator) { EXPECT_TRUE(is_user_admin()); }

TEST(Win32Shell, ElevatedRelaunchHandsEveryArgumentOverIntact) {
    const std::wstring program = velmora::testing::exe_dir() + L"\\ragexe.exe";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring dump = std::wstring(temp) + L"velmora_relaunch_args.txt";
    DeleteFileW(dump.c_str());
    SetEnvironmentVariableW(L"VELMORA_DUMP_ARGS", dump.c_str());
    const std::vector<std::wstring> argv = {program, L"say \"hi\"", L"C:\\trailing\\", L""};
    const bool started = relaunch_elevated(argv);
    SetEnvironmentVariableW(L"VELMORA_DUMP_ARGS", nullptr);
    ASSERT_TRUE(started);

    std::wstring text;
    velmora::testing::wait_until(
        [&] {
            std::ifstream in(dump.c_str(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
            // program path (from the launch) + the four parameters, one per line
            return std::count(text.begin(), text.end(), L'\n') >= 5;
        },
        10000);
    std::vector<std::wstring> lines;
    for (std::size_t start = 0, nl; (nl = text.find(L'\n', start)) != std::wstring::npos;
         start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < argv.size(); ++i) EXPECT_EQ(lines[i + 1], argv[i]);
    DeleteFileW(dump.c_str());
}

TEST(Win32Shell, RelaunchWithoutProgramFails) {
    EXPECT_FALSE(relaunch_elevated({}));
    EXPECT_FALSE(relaunch_elevated({L""}));
}

TEST(Win32Shell, AppUserModelIdIsRegisteredForTheProcess) {
    ASSERT_TRUE(set_app_user_model_id(L"rag.utility.velmora"));
    PWSTR id = nullptr;
    if (FAILED(GetCurrentProcessExplicitAppUserModelID(&id)))
        GTEST_SKIP() << "this Wine cannot read the id back";
    EXPECT_STREQ(id, L"rag.utility.velmora");
    CoTaskMemFree(id);
}
