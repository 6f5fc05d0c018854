#include "settings/tools_tab_style.h"

namespace velmora {

namespace {
QString button_rule(const QString& cls, const QString& text, const QString& bg, const QString& border,
                    const QString& hover) {
    return QStringLiteral(
               "QPushButton#%1 { min-height: 34px; padding: 0px 18px; color: %2; background-color: %3;"
               " border: 1px solid %4; border-radius: 8px; font-size: 13px; font-weight: 700; }"
               "QPushButton#%1:hover { background-color: %5; }")
        .arg(cls, text, bg, border, hover);
}
}  // namespace

QString tools_tab_style_sheet() {
    return QStringLiteral(
               "QFrame#ToolCard { background-color: #1b2027; border: 1px solid #313946; border-radius: 14px; }"
               "QLabel#ToolTitle { color: #f3f7fb; font-size: 15px; font-weight: 800; }"
               "QLabel#ToolDesc { color: #aab4bf; font-size: 12px; }"
               "QLabel#ToolNotice { color: #FFE58A; font-size: 12px; font-weight: 600; }"
               "QLabel#ToolIconOrange { color: #ffae42; font-size: 28px; font-weight: 700;"
               " background-color: rgba(255, 174, 66, 31); border: 2px solid rgba(255, 174, 66, 242);"
               " border-radius: 27px; }"
               "QLabel#ToolIconCyan { color: #71e7ff; font-size: 28px; font-weight: 700;"
               " background-color: rgba(113, 231, 255, 26); border: 2px solid rgba(113, 231, 255, 230);"
               " border-radius: 27px; }") +
           button_rule(QStringLiteral("ToolPrimaryBlue"), QStringLiteral("#eff6ff"), QStringLiteral("#204f9f"),
                       QStringLiteral("#3870d4"), QStringLiteral("#2a63c4")) +
           button_rule(QStringLiteral("ToolPrimaryOrange"), QStringLiteral("#fff5e8"), QStringLiteral("#9b5b08"),
                       QStringLiteral("#d7891f"), QStringLiteral("#b86c0b")) +
           button_rule(QStringLiteral("ToolSecondary"), QStringLiteral("#d7dfe8"), QStringLiteral("#2d333b"),
                       QStringLiteral("#48525f"), QStringLiteral("#39414c")) +
           QStringLiteral(
               "QPushButton#ToolSecondary:disabled, QPushButton#ToolPrimaryOrange:disabled {"
               " color: #7e8896; background-color: #252a31; border: 1px solid #343b45; }");
}

QString optimizer_icon_style(bool running) {
    return running ? QStringLiteral("background-color: #2a1a00; border: 2px solid #ff9f1a; border-radius: 27px;"
                                    " color: #ff9f1a; font-size: 28px;")
                   : QStringLiteral("background-color: #1a1a1a; border: 2px solid #555555; border-radius: 27px;"
                                    " color: #777777; font-size: 28px;");
}

QString magnifier_icon_style(bool running) {
    return running ? QStringLiteral("background-color: #062329; border: 2px solid #71e7ff; border-radius: 27px;"
                                    " color: #bdf7ff; font-size: 28px; font-weight: 700;")
                   : QStringLiteral("background-color: #15191d; border: 2px solid #46515a; border-radius: 27px;"
                                    " color: #8e9aa5; font-size: 28px; font-weight: 700;");
}

}  // namespace velmora
