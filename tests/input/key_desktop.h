#pragma once

#include <QList>
#include <QSet>
#include <memory>

#include "platform/null/null_desktop.h"

namespace velmora::testing {

// A desktop whose keyboard the test holds keys on; nothing else.
class KeyDesktop : public platform::NullDesktop {
  public:
    QString name() const override { return QStringLiteral("fake"); }
    bool can_read_keys() const override { return true; }
    bool is_key_down(int vk) override { return held.contains(vk); }

    QSet<int> held;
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

  private:
    KeyDesktop* keys_ = nullptr;
    std::unique_ptr<platform::Desktop> previous_;
};

}  // namespace velmora::testing
