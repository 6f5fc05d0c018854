/*
 * Scans the arguments from left to right and lets the first --help or --version decide: its text
 * goes to the console and 0 comes back, so "--version --help" prints only the version.
 */
#include "app/command_line.h"

#include <QFileInfo>

#include "base/constants.h"
#include "platform/console_output.h"

namespace velmora {

QString usage_text(const QString& program_name) {
    return QStringLiteral(
               "사용법: %1 [--help] [--version]\n"
               "라그나로크 온라인 곁에서 버프 타이머와 알림을 띄우는 프로그램입니다.\n"
               "  --help     이 도움말을 보여 주고 끝냅니다.\n"
               "  --version  버전을 보여 주고 끝냅니다.\n"
               "이미 실행 중일 때 다시 실행하면 실행 중인 프로그램의 설정창을 앞으로 "
               "가져옵니다.\n")
        .arg(program_name);
}

QString version_text() { return QStringLiteral("Velmora ") + APP_VERSION + QLatin1Char('\n'); }

std::optional<int> answer_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help") {
            // The start path is cut to its file name, so "/opt/tools/velmora" is shown as
            // "velmora"; a null or empty argv[0] gives an empty name, which the fallback below
            // replaces.
            const QString name = argc > 0 && argv[0]
                                     ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()
                                     : QString();
            platform::print_to_console(
                usage_text(name.isEmpty() ? QStringLiteral("velmora") : name));
            return 0;
        }
        if (arg == "--version") {
            platform::print_to_console(version_text());
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace velmora
