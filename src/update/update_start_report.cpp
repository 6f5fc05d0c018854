#include "update/update_start_report.h"

#include "base/app_paths.h"
#include "config/config_owner.h"
#include "update/file_swap.h"
#include "update/update_result.h"
#include "update/update_ui.h"

#include <QString>

namespace velmora {

void report_start_to_the_updater(QWidget* parent, UpdateUi& ui) {
    const std::filesystem::path base(paths().BASE.toStdU16String());
    file_swap::report_healthy_start(base);
    const update_result::Result result = update_result::take(base);
    if (result.text.empty()) return;
    // The automatic check does not offer the failed version again at once
    // (the button still does): no loop of install, fail, restart.
    if (!result.version.empty()) {
        config().skip_update_version(QString::fromStdString(result.version));
    }
    ui.warning(parent, QStringLiteral("자동 업데이트"),
               QStringLiteral("업데이트에 실패했습니다.\n") + QString::fromStdString(result.text));
}

}  // namespace velmora
