#!/usr/bin/python3
# The timer tabs walked through as a player would, with the real program on
# the test's X server: widgets are found by their texts through the
# accessibility tree (AT-SPI) and clicked through it; keys and the game's
# window come from xdotool and the stand-in game client.
# Run inside scripts/x11-session.sh under dbus-run-session. Environment:
#   VELMORA_BIN_DIR      the built program folder (velmora, resources/)
#   VELMORA_GAME_CLIENT  the stand-in game client (Ragexe.exe)
#   VELMORA_SCREENSHOTS  where screenshots go
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

BIN = os.environ["VELMORA_BIN_DIR"]
GAME = os.environ["VELMORA_GAME_CLIENT"]
SHOTS = os.environ.get("VELMORA_SCREENSHOTS", os.path.join(os.getcwd(), "screenshots"))
SETTINGS_TITLE = "Velmora  v"
VIEW_TITLE = "뷰창"

failures = []


def log(text):
    print(text, flush=True)


def check(ok, what):
    log(("PASS " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
    return ok


def wait_until(predicate, timeout=15.0, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = predicate()
        except Exception:  # the tree changes under us while windows come and go
            value = None
        if value:
            return value
        time.sleep(step)
    return None


def xdotool(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20)
    return r.stdout.strip() if r.returncode == 0 else ""


def screenshot(name):
    os.makedirs(SHOTS, exist_ok=True)
    subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name)], timeout=30)


def press(key):
    # Long enough for the 20 ms key poll to see it on a loaded machine.
    xdotool("keydown", key)
    time.sleep(0.25)
    xdotool("keyup", key)


def window_ids(pid, title):
    out = xdotool("search", "--all", "--onlyvisible", "--pid", str(pid), "--name", title)
    return [int(w) for w in out.split()] if out else []


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", str(window))
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))


def activate(window):
    for _ in range(20):
        xdotool("windowactivate", "--sync", str(window))
        if xdotool("getactivewindow") == str(window):
            return True
        time.sleep(0.1)
    return False


# --- the accessibility tree -------------------------------------------------

def program_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(root, role, name=None, only_showing=True):
    for node in walk(root):
        try:
            if node.getRole() != role:
                continue
            if name is not None and node.name != name:
                continue
        except Exception:
            continue
        if only_showing and not showing(node):
            continue
        return node
    return None


def find_all(root, role, only_showing=True):
    out = []
    for node in walk(root):
        try:
            if node.getRole() == role and (not only_showing or showing(node)):
                out.append(node)
        except Exception:
            continue
    return out


def do_action(node, preferred=("Press", "press", "click", "Toggle", "toggle", "SetFocus")):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for want in preferred:
        if want in names:
            return action.doAction(names.index(want))
    return action.doAction(0)


def select_tab(app, title, header):
    """Picks a tab by its title; true once a column title of its page shows."""
    tab = wait_until(lambda: find(app, pyatspi.ROLE_PAGE_TAB, title, only_showing=False))
    if not tab:
        return False
    try:
        tab.parent.querySelection().selectChild(tab.getIndexInParent())
    except Exception:
        do_action(tab)
    return wait_until(lambda: find(app, pyatspi.ROLE_LABEL, header), 5)


def centre(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


def combo_text(combo):
    try:
        return combo.queryText().getText(0, -1)
    except Exception:
        return combo.name or ""


def choose_preset(app, name, keys):
    """Opens the preset selector with a click and picks with the keyboard."""
    combo = wait_until(lambda: find(app, pyatspi.ROLE_COMBO_BOX))
    if not combo:
        return False
    x, y = centre(combo)
    xdotool("mousemove", str(x), str(y), "click", "1")
    time.sleep(0.6)
    screenshot("walkthrough_preset_selector_open.png")
    for key in keys:
        xdotool("key", key)
        time.sleep(0.2)
    xdotool("key", "Return")
    return wait_until(lambda: name in combo_text(combo) or combo.name == name, 5)


# --- the walk-through ---------------------------------------------------------

def read_config(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except Exception:
        return None


def field_text(node):
    try:
        return node.queryText().getText(0, -1)
    except Exception:
        return None


def search_field(app):
    dialog = find(app, pyatspi.ROLE_DIALOG, "타이머 추가")
    if dialog is None:
        return None
    for role in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT, pyatspi.ROLE_EDITBAR):
        node = find(dialog, role)
        if node is not None:
            return node
    return None


def add_through_search(app, pid, consonants):
    add = wait_until(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "+ 타이머 추가"))
    if not check(add is not None, "the page shows '+ 타이머 추가'"):
        return False
    # The dialog is modal: the press returns once it is shown, on the next turn.
    do_action(add)
    dialog = wait_until(lambda: [w for w in window_ids(pid, "^타이머 추가$")], 10)
    if not check(bool(dialog), "the database search dialog opens"):
        return False
    activate(dialog[0])
    time.sleep(0.3)
    field = wait_until(lambda: search_field(app), 5)
    typed = ""
    for attempt in range(3):
        # xdotool types characters outside the keymap through a remapped
        # key, which a busy client now and then reads late: check and retype.
        xdotool("key", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "150", consonants)
        typed = wait_until(lambda: field and field_text(field) == consonants, 3)
        if typed:
            break
        log("  typed %r, again" % (field_text(field) if field else None))
    check(bool(typed), "the search field holds '%s'" % consonants)
    # The list follows the typing after a short pause: wait until 블레싱 leads it.
    def entries():
        return [n for n in find_all(app, pyatspi.ROLE_LIST_ITEM) if (n.name or "").startswith("[")]

    def leading():
        items = entries()
        return items and "블레싱" in (items[0].name or "") and len(items) <= 5
    if not check(bool(wait_until(leading, 10)), "typing '%s' puts 블레싱 first" % consonants):
        log("  list: %s" % [n.name for n in entries()][:8])
    time.sleep(0.3)
    screenshot("walkthrough_search_%s.png" % consonants)
    xdotool("key", "Return")
    return check(bool(wait_until(lambda: not window_ids(pid, "^타이머 추가$"), 10)),
                 "the dialog closes with the entry taken")


def main():
    work = tempfile.mkdtemp(prefix="velmora_walkthrough_")
    program = os.path.join(work, "program")
    os.makedirs(os.path.join(program, "data"))
    shutil.copy2(os.path.join(BIN, "velmora"), program)
    shutil.copytree(os.path.join(BIN, "resources"), os.path.join(program, "resources"), symlinks=True)
    if os.path.isdir(os.path.join(BIN, "icons")):
        shutil.copytree(os.path.join(BIN, "icons"), os.path.join(program, "icons"))
    cfg_path = os.path.join(program, "data", "config.json")
    with open(cfg_path, "w", encoding="utf-8") as f:
        json.dump({"pos": [600, 300], "view_show_stopwatch": False,
                   "dynamic_presets": {"preset1": {"name": "프리셋 1", "buffs": {}},
                                       "preset2": {"name": "프리셋 2", "buffs": {}}},
                   "dynamic_preset_current": "preset1", "dynamic_buffs": {},
                   "magnifier_start_enabled": False}, f, ensure_ascii=False)

    game = subprocess.Popen([GAME], stdout=subprocess.PIPE, text=True)
    ready = game.stdout.readline().split()
    game_window = int(ready[1]) if len(ready) == 3 and ready[0] == "ready" else 0

    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("VELMORA_PLATFORM", None)
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_ACCESSIBILITY"] = "1"
    proc = subprocess.Popen([os.path.join(program, "velmora")], cwd=program, env=env)
    try:
        run(proc, game_window, cfg_path)
    finally:
        if proc.poll() is None:
            settings = window_ids(proc.pid, "^" + SETTINGS_TITLE)
            for w in settings:
                xdotool("windowclose", str(w))
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
        game.kill()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        log("%d check(s) failed" % len(failures))
        return 1
    log("walk-through passed")
    return 0


def view_height(pid):
    views = window_ids(pid, VIEW_TITLE + "$")
    return geometry(views[0])[1] if views else 0


def run(proc, game_window, cfg_path):
    if not check(game_window != 0, "the stand-in game client is up"):
        return
    pid = proc.pid
    app = wait_until(lambda: program_app(pid), 30)
    if not check(app is not None, "the program shows up in the accessibility tree"):
        return
    wait_until(lambda: window_ids(pid, "^" + SETTINGS_TITLE), 15)

    # Hotkey timers: added through the search, bound to F1.
    check(bool(select_tab(app, "단축키 타이머", "ON / 키변경")), "the hotkey-timer tab opens")
    if not add_through_search(app, pid, "ㅂㄹㅅ"):
        return
    key_button = wait_until(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "F1"), 10)
    check(key_button is not None, "the new row is bound to F1")
    cfg = wait_until(lambda: (read_config(cfg_path) or {}).get("dynamic_buffs", {}).get("F1"), 10)
    check(bool(cfg) and cfg.get("name") == "블레싱" and cfg.get("duration") == 240,
          "config.json holds F1 → 블레싱, 240 s: %s" % json.dumps(cfg, ensure_ascii=False))
    screenshot("walkthrough_hotkey_tab.png")

    check(activate(game_window), "the game client is in front")
    time.sleep(0.5)
    before = view_height(pid)
    press("F1")
    grown = wait_until(lambda: view_height(pid) > before + 30, 5)
    check(bool(grown), "F1 in the game starts the card (view %d → %d px)" % (before, view_height(pid)))
    screenshot("walkthrough_card_started.png")
    running = view_height(pid)

    # Another preset: the card goes and F1 starts nothing.
    for w in window_ids(pid, "^" + SETTINGS_TITLE):
        activate(w)
    check(bool(choose_preset(app, "프리셋 2", ["Down"])), "preset '프리셋 2' chosen")
    check(bool(wait_until(lambda: (read_config(cfg_path) or {}).get("dynamic_preset_current") == "preset2", 5)),
          "config.json's current preset is preset2")
    check(bool(wait_until(lambda: view_height(pid) < running - 30, 5)),
          "switching presets takes the card off the view")
    screenshot("walkthrough_preset2.png")
    activate(game_window)
    time.sleep(0.5)
    empty = view_height(pid)
    press("F1")
    time.sleep(1.5)
    check(view_height(pid) <= empty, "F1 starts nothing in preset 2")

    for w in window_ids(pid, "^" + SETTINGS_TITLE):
        activate(w)
    check(bool(choose_preset(app, "프리셋 1", ["Up"])), "back to '프리셋 1'")
    check(bool(wait_until(lambda: (read_config(cfg_path) or {}).get("dynamic_preset_current") == "preset1", 5)),
          "config.json's current preset is preset1 again")
    activate(game_window)
    time.sleep(0.5)
    press("F1")
    check(bool(wait_until(lambda: view_height(pid) > empty + 30, 5)), "F1 starts the card again")
    screenshot("walkthrough_card_again.png")

    # Click timers: one added, then its show box unticked.
    settings = window_ids(pid, "^" + SETTINGS_TITLE)
    for w in settings:
        activate(w)
    check(bool(select_tab(app, "클릭 타이머", "표시")), "the click-timer tab opens")
    before = view_height(pid)
    if not add_through_search(app, pid, "ㅂㄹㅅ"):
        return
    check(bool(wait_until(lambda: view_height(pid) > before + 30, 5)),
          "the new click timer's card shows on the view")
    with_card = view_height(pid)
    screenshot("walkthrough_click_timer_added.png")
    boxes = wait_until(lambda: [b for b in find_all(app, pyatspi.ROLE_CHECK_BOX)
                                if b.getState().contains(pyatspi.STATE_CHECKED)
                                and not (b.name or "")], 5)
    if check(bool(boxes), "the row's show box is ticked"):
        do_action(boxes[-1])
        check(bool(wait_until(lambda: view_height(pid) < with_card - 30, 5)),
              "unticking it takes the card off the view")
        stored = wait_until(lambda: ((read_config(cfg_path) or {}).get("fixed_buffs") or [{}])[-1]
                            .get("show") is False, 5)
        check(bool(stored), "config.json stores show: false")
    screenshot("walkthrough_click_timer_hidden.png")


if __name__ == "__main__":
    sys.exit(main())
