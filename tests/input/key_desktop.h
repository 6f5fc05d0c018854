#pragma once

#include <QList>
#include <QSet>
#include <functional>
#include <memory>

#include "platform/null/null_desktop.h"

namespace velmora::testing {

// A desktop whose keyboard the test holds keys on; nothing else.
class KeyDesktop : public platform::NullDesktop {
  public:
    QString name() const override { return QStringLiteral("fake"); }
    bool can_read_keys() const override { return true; }
    bool is_key_down(int vk) override { return held.contains(vk); }
    bool watch_keys(std::function<void()> on_change) override {
        if (on_change && !key_watch) return false;
        changed = std::move(on_change);
        return true;
    }
    bool any_key_down() override { return !held.isEmpty(); }

    QSet<int> held;
    bool key_watch = false;  // whether key changes are reported as events
    std::function<void()> changed;
};

// Installs a KeyDesktop for its lifetime and puts the previous desktop back.
class ScopedKeyDesktop {
  public:
    ScopedKeyDesktop() {
        auto fake = std::make_unique<KeyDesktop>();
        keys_ = fake.get();
        previous_ = platform::replace_desktop(std::move(fake));
    }
    ~ScopedKeyDesktop() { platform::replace_desktop(std::move(previous_)); }
    ScopedKeyDesktop(const ScopedKeyDesktop&) = delete;
    ScopedKeyDesktop& operator=(const ScopedKeyDesktop&) = delete;

    // Exactly these keys are held from now on.
    void hold(const QList<int>& vks) { keys_->held = QSet<int>(vks.begin(), vks.end()); }
    void release_all() { keys_->held.clear(); }
    // Key changes are reported from now on (as X11 does).
    void enable_key_watch() { keys_->key_watch = true; }
    bool watched() const { return static_cast<bool>(keys_->changed); }
    // Exactly these keys are held, and the watcher hears of it.
    void change(const QList<int>& vks) {
        hold(vks);
        if (keys_->changed) keys_->changed();
    }

  private:
    KeyDesktop* keys_ = nullptr;
    std::unique_ptr<platform::Desktop> previous_;
};

}  // namespace velmora::testing
