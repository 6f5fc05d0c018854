#include "input/key_state.h"

#include "base/hotkey_string.h"
#include "platform/desktop.h"

namespace velmora {

bool is_down(int vk) {
    auto& d = platform::desktop();
    return d.can_read_keys() && d.is_key_down(vk);
}

QStringList mods_now() {
    QStringList held;
    for (const QString& mod : MODIFIER_ORDER) {
        for (int vk : modifier_vks(mod)) {
            if (is_down(vk)) {
                held << mod;
                break;
            }
        }
    }
    return held;
}

}  // namespace velmora
