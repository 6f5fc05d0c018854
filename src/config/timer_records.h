#pragma once

#include "config/json.h"

#include <QString>

namespace velmora {

// One click timer, an element of `fixed_buffs`. The initial values are the
// defaults the load repair fills into a record.
struct ClickTimer {
    QString id;
    bool show = true;
    QString name = QStringLiteral("NPC 버프");
    QString icon = QStringLiteral("npc.png");
    int duration = 1800;
    int alert_sec = 10;
    QString sound;
    int vol = 100;
    bool repeat = false;

    // The record as stored, with fields this program does not know; to_json
    // writes the fields above into it.
    Json stored = Json::object();

    static ClickTimer from_json(const Json& record);
    Json to_json() const;
};

// One hotkey timer, a value of `dynamic_buffs` or of a preset's `buffs`. The
// initial values are what a missing field means.
struct HotkeyTimer {
    QString name = QStringLiteral("BUFF");
    QString icon;
    int duration = 30;
    int alert_sec = 10;
    QString sound;
    int vol = 100;
    bool enabled = true;
    bool repeat = false;

    Json stored = Json::object();

    static HotkeyTimer from_json(const Json& record);
    Json to_json() const;
};

// A hotkey timer under its hotkey string.
struct KeyedHotkeyTimer {
    QString key;
    HotkeyTimer timer;
};

}  // namespace velmora
