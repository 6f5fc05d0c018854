#pragma once

#include "integration/status_tab.h"

#include <QStringList>

namespace velmora::testing {

// A status tab without a component: the snapshot is whatever the test sets,
// and every call the view window makes is recorded.
class FakeStatusTab : public StatusTab {
public:
    explicit FakeStatusTab(QWidget* parent = nullptr)
        : StatusTab(parent, QStringLiteral("/nonexistent/status_embed")) {}

    QVariantMap snapshot;
    QStringList calls;
    bool chat = false;

    void set_external_owner_hwnd(quint64 h) override { calls << QStringLiteral("owner:%1").arg(h); }
    void set_global_paused(bool p) override { calls << QStringLiteral("paused:%1").arg(p); }
    void set_chat_mode_enabled(bool e) override { calls << QStringLiteral("chat_enabled:%1").arg(e); }
    void notify_chat_enter_pressed() override {
        calls << QStringLiteral("enter");
        chat = !chat;
    }
    void toggle_fixed_target_from_foreground() override { calls << QStringLiteral("track"); }
    bool snapshot_fails = false;  // the component cannot give one
    std::optional<QVariantMap> try_live_snapshot() override {
        if (snapshot_fails) return std::nullopt;
        QVariantMap s = snapshot;
        if (!s.contains("chat_mode")) s["chat_mode"] = chat;
        return s;
    }
    quint64 view_handle() override { return 0; }
};

}  // namespace velmora::testing
