"""The Windows program from its zip, run under Wine and checked from outside."""
import functools
import glob
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from wine_session import (SETTINGS_TITLE, VIEW_TITLE, ZIP, STANDINS, ProgramRun, StandInGame,  # noqa: E402
                          WinePrefix, geometry, key, other_program, screenshot, wait_until, windows_named, wm_close, xdotool, click_at,
                          sound_streams, area_pixels, TRAY_AREA, client_origin, pixel_rgb,
                          draw_game_picture)

PREFIX = None
HOTKEY_CONFIG = {
    "pos": [700, 200],
    "dynamic_buffs": {"F1": {"name": "블레싱", "icon": "", "duration": 60, "alert_sec": 0,
                             "sound": "", "vol": 100, "enabled": True}},
}


def setUpModule():
    global PREFIX
    if not ZIP or not os.path.isfile(ZIP):
        raise RuntimeError(f"the Windows zip is missing ({ZIP!r}): run scripts/build-windows.sh")
    if not STANDINS or not os.path.isfile(os.path.join(STANDINS, "ragexe.exe")):
        raise RuntimeError(f"the stand-in game is missing in {STANDINS!r}")
    PREFIX = WinePrefix()
    print(f"wine prefix made in {PREFIX.boot_seconds:.1f} s", flush=True)


def tearDownModule():
    if PREFIX:
        PREFIX.close()


def close_settings(run):
    settings = run.wait_for_window(SETTINGS_TITLE, 5)
    if settings:
        # As the window manager's close button asks it; Wine hands it to the
        # program as the window's close request. (Destroying the X window, as
        # xdotool's windowclose does, does not, and a key sent to the X focus
        # may reach another Wine window that Wine keeps in front.)
        wm_close(settings)
    try:
        return run.process.wait(timeout=30)
    except Exception:
        screenshot("wine_close_failed.png")
        return None


class StartUp(unittest.TestCase):
    def test_settings_window_config_and_clean_exit(self):
        empty_tray = area_pixels(*TRAY_AREA)
        run = ProgramRun(PREFIX, "Velmora-start")
        try:
            settings = run.wait_for_window(SETTINGS_TITLE, 60)
            self.assertTrue(settings, "no settings window:\n" + run.output())
            print(f"start-up to the settings window: {time.monotonic() - run.started_at:.1f} s", flush=True)
            time.sleep(1.5)  # let the first paint and the tray icon settle
            screenshot("wine_settings_window.png")
            self.assertTrue(wait_until(lambda: area_pixels(*TRAY_AREA) != empty_tray, 10),
                            "no icon in the tray")
            # The first start writes the defaults into the program folder's data folder.
            self.assertTrue(wait_until(lambda: run.config() is not None, 10), "no config.json")
            self.assertIn("dynamic_buffs", run.config())
            # The magnifier starts with the program by default; the optimizer does not.
            self.assertTrue(wait_until(lambda: "hud_magnifier.exe" in PREFIX.processes(), 20),
                            "hud_magnifier.exe did not start:\n" + run.output())
            # Closing the settings window ends the program and its helpers.
            self.assertEqual(close_settings(run), 0, run.output())
            self.assertTrue(wait_until(lambda: not {"hud_magnifier.exe", "ragexe_cpu_assigner.exe",
                                                    "velmora.exe"} & set(PREFIX.processes()), 20),
                            PREFIX.processes())
        finally:
            run.stop()


class KeysAndCards(unittest.TestCase):
    def test_hotkey_starts_card_and_pause_toggles(self):
        game = StandInGame(PREFIX)
        config = dict(HOTKEY_CONFIG, magnifier_start_enabled=False)
        config["dynamic_buffs"] = dict(HOTKEY_CONFIG["dynamic_buffs"],
                                       WheelUp={"name": "휠", "icon": "", "duration": 90, "alert_sec": 0,
                                                "sound": "", "vol": 100, "enabled": True})
        run = ProgramRun(PREFIX, "Velmora-keys", config)
        try:
            self.assertTrue(game.window, "no stand-in game window")
            self.assertTrue(run.wait_for_window(SETTINGS_TITLE, 60), run.output())
            game.activate()
            view = run.wait_for_window(VIEW_TITLE, 10)
            self.assertTrue(view, "the view window did not show over the game")
            height_before = geometry(view)[3]
            key("F1")
            if not wait_until(lambda: geometry(view)[3] > height_before, 5):
                screenshot("wine_card_missing.png")
                self.fail("F1 did not start a card:\n" + run.output())
            time.sleep(0.5)
            screenshot("wine_card_over_game.png")

            # The wheel over the game (raw input reaches the program in the background).
            height_before = geometry(view)[3]
            xdotool("click", "4")
            self.assertTrue(wait_until(lambda: geometry(view)[3] > height_before, 5),
                            "the wheel did not start its card")

            key("Pause")
            self.assertTrue(wait_until(lambda: (run.config() or {}).get("global_paused") is True, 5))
            time.sleep(0.4)
            key("Pause")
            self.assertTrue(wait_until(lambda: (run.config() or {}).get("global_paused") is False, 5))

            # Another window in front hides the view; the game in front brings it back.
            other = other_program(PREFIX)
            try:
                self.assertTrue(wait_until(lambda: not windows_named(VIEW_TITLE), 5),
                                "the view window stayed over another program")
                game.activate()
                self.assertTrue(wait_until(lambda: windows_named(VIEW_TITLE), 5),
                                "the view window did not return with the game")
            finally:
                other.kill()
                other.wait(timeout=20)
            self.assertEqual(close_settings(run), 0, run.output())
        finally:
            run.stop()
            game.stop()


class Sound(unittest.TestCase):
    def alert_run(self, folder, sound, press, **extra_config):
        """F2 bound to a 4-second card that alerts at 3 s with `sound`; `press`
        presses it over the game and checks; the program then ends cleanly."""
        config = dict(HOTKEY_CONFIG, magnifier_start_enabled=False, **extra_config)
        config["dynamic_buffs"] = {"F2": {"name": "알림", "icon": "", "duration": 4, "alert_sec": 3,
                                          "sound": sound, "vol": 100, "enabled": True}}
        game = StandInGame(PREFIX)
        run = ProgramRun(PREFIX, folder, config)
        try:
            self.assertTrue(run.wait_for_window(SETTINGS_TITLE, 60), run.output())
            time.sleep(1.0)
            game.activate()
            press(run)
            self.assertTrue(run.running())
            self.assertEqual(close_settings(run), 0, run.output())
        finally:
            run.stop()
            game.stop()

    def test_an_alert_plays_to_its_end(self):
        def press(run):
            key("F2")
            # The alert plays through the sound server (a stream of Velmora.exe) and ends.
            self.assertTrue(wait_until(lambda: sound_streams("Velmora.exe"), 8),
                            "no alert reached the sound server:\n" + run.output())
            started = time.monotonic()
            self.assertTrue(wait_until(lambda: not sound_streams("Velmora.exe"), 10),
                            "the alert did not end")
            print(f"the alert played for {time.monotonic() - started:.1f} s", flush=True)
        self.alert_run("Velmora-sound", "bell.wav", press)

    def test_a_spoken_alert_leaves_the_program_running(self):
        # Speech is made on a worker thread that ends once its alert is made or
        # has failed (no speech service is reachable here); its end once
        # crashed the Windows program.
        def press(run):
            for _ in range(3):  # three alerts, three worker threads
                key("F2")
                time.sleep(4.5)
        self.alert_run("Velmora-speech", "tts:ko-KR-JiMinNeural", press)


STATUS_TAB = (253, 25)


def run_with_tab(test, folder, game, tab, shot, steps, config=None):
    """The program beside `game` with one settings tab open (screenshot `shot`);
    `steps` work it, and the program then ends leaving no helper."""
    run = ProgramRun(PREFIX, folder, dict(HOTKEY_CONFIG, magnifier_start_enabled=False, **(config or {})))
    try:
        settings = run.wait_for_window(SETTINGS_TITLE, 60)
        test.assertTrue(settings, run.output())
        time.sleep(1.0)
        xdotool("windowactivate", "--sync", str(settings))
        click_at(settings, *tab)
        time.sleep(0.8)
        screenshot(shot)
        steps(settings, run)
        test.assertEqual(close_settings(run), 0, run.output())
        test.assertTrue(wait_until(lambda: not {"hud_magnifier.exe", "ragexe_cpu_assigner.exe",
                                                "velmora.exe"} & set(PREFIX.processes()), 20),
                        PREFIX.processes())
    finally:
        run.stop()
        game.stop()


class Status(unittest.TestCase):
    def test_the_plugin_reads_the_game_and_pauses_without_its_status_window(self):
        picture = os.path.join(PREFIX.root, "game.bmp")
        draw_game_picture(picture, status_window=True)
        game = StandInGame(PREFIX, picture=picture)

        def steps(settings, run):
            # The game in front with its status window: the plugin reads it and takes
            # the character as the reference; the window closed, the timers pause.
            game.activate()
            time.sleep(3.0)
            screenshot("wine_status_game.png")
            self.assertIs((run.config() or {}).get("global_paused"), False)
            draw_game_picture(picture, status_window=False)
            self.assertTrue(wait_until(lambda: (run.config() or {}).get("global_paused") is True, 10),
                            "no automatic pause without the status window:\n" + run.output())
            draw_game_picture(picture, status_window=True)
            self.assertTrue(wait_until(lambda: (run.config() or {}).get("global_paused") is False, 10),
                            "no automatic resume with the status window back")
        run_with_tab(self, "Velmora-status", game, STATUS_TAB, "wine_status_tab.png", steps)


# Points of the tools tab in the settings window's client area (its layout is fixed).
TOOLS_TAB = (314, 25)
OPTIMIZER_ON = (167, 359)
OPTIMIZER_OFF = (298, 359)
MAGNIFIER_TOGGLE = (160, 518)
ORIGINAL_SCHEME = "381b4222-f694-41f0-9685-ff5bb260df2e"
HIGH_PERFORMANCE = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"


class Tools(unittest.TestCase):
    def test_optimizer_switches_on_and_off(self):
        power = PREFIX.install_power_tool()

        def scheme():
            try:
                with open(os.path.join(power, "scheme.txt")) as f:
                    return f.read().strip()
            except OSError:
                return ORIGINAL_SCHEME  # never switched

        # Pinned to one CPU at its start, so the optimizer's change shows on any machine.
        game = StandInGame(PREFIX, start_affinity=0x1)
        self.assertTrue(wait_until(lambda: game.affinity() == 0x1, 10), game.affinity())

        def steps(settings, run):
            click_at(settings, *OPTIMIZER_ON)
            self.assertTrue(wait_until(lambda: "ragexe_cpu_assigner.exe" in PREFIX.processes(), 20),
                            "the optimizer did not start:\n" + run.output())
            self.assertTrue(wait_until(lambda: game.affinity() not in (None, 0x1), 20),
                            f"the game's affinity stayed {game.affinity()}")
            self.assertTrue(wait_until(lambda: scheme() == HIGH_PERFORMANCE, 20), scheme())
            screenshot("wine_tools_optimizer_on.png")
            click_at(settings, *OPTIMIZER_OFF)
            self.assertTrue(wait_until(lambda: "ragexe_cpu_assigner.exe" not in PREFIX.processes(), 20),
                            "the optimizer did not stop")
            self.assertEqual(scheme(), ORIGINAL_SCHEME, "the power scheme was not restored")
        run_with_tab(self, "Velmora-optimizer", game, TOOLS_TAB, "wine_tools_tab.png", steps)

    def test_magnifier_switches_on_and_off(self):
        game = StandInGame(PREFIX)

        def steps(settings, run):
            # An area marked in an earlier session, as the magnifier keeps it. (Marking one
            # through 영역 설정 under Wine sometimes never opened the selection over the
            # game; that path is checked on the real X server by the x11 magnifier tests.)
            with open(os.path.join(run.data, "hud_magnifier.json"), "w") as f:
                json.dump({"area": {"x": 300, "y": 200, "w": 120, "h": 40}, "zoom": 2}, f)
            click_at(settings, *MAGNIFIER_TOGGLE)
            self.assertTrue(wait_until(lambda: "hud_magnifier.exe" in PREFIX.processes(), 20),
                            "the magnifier did not start:\n" + run.output())
            # Its display shows while the game is in front.
            game.activate()
            self.assertTrue(wait_until(lambda: windows_named("^HUD 돋보기$"), 20),
                            "the magnifier's display did not appear")
            time.sleep(0.5)
            screenshot("wine_magnifier_on.png")
            xdotool("windowactivate", "--sync", str(settings))
            click_at(settings, *MAGNIFIER_TOGGLE)
            self.assertTrue(wait_until(lambda: "hud_magnifier.exe" not in PREFIX.processes(), 20),
                            "the magnifier did not end")
        run_with_tab(self, "Velmora-magnifier", game, TOOLS_TAB, "wine_tools_tab.png", steps)




LANE = os.environ.get("VELMORA_WINE_LANE_PROGRAMS", "")
SIGN_TOOL = os.environ.get("VELMORA_SIGN_TOOL", "")
NEW_VERSION = "2.9.0"  # the version the lane's new build carries
ADDED_FILE = "0_added_by_2.9.0.txt"  # a file only the new release has; installed first


class LaneRelease:
    """A newer release made from the program folder of the zip (with the lane's
    builds of Velmora.exe and updater.exe, which trust a throw-away key), signed
    with that key and offered by a local HTTP server."""

    def __init__(self, root):
        self.root = root
        keys = subprocess.run([SIGN_TOOL, "keygen", os.path.join(root, "lane.key")],
                              capture_output=True, text=True, check=True)
        self.public_key = keys.stdout.split()[-1]
        self.old = {"Velmora.exe": os.path.join(LANE, "old", "Velmora.exe"),
                    "updater.exe": os.path.join(LANE, "updater.exe")}
        self.new_program = os.path.join(LANE, "new", "Velmora.exe")
        served = os.path.join(root, "server", "update")
        os.makedirs(served)
        self.archive = os.path.join(served, "Velmora-windows-x64.zip")
        with zipfile.ZipFile(ZIP) as player_zip, \
                zipfile.ZipFile(self.archive, "w", zipfile.ZIP_DEFLATED) as release:
            for item in player_zip.infolist():
                if item.is_dir():
                    continue
                data = player_zip.read(item)
                if item.filename == "Velmora.exe":
                    data = read_bytes(self.new_program)
                elif item.filename == "updater.exe":
                    data = read_bytes(self.old["updater.exe"])
                release.writestr(item.filename, data)
            release.writestr(ADDED_FILE, "new")
        subprocess.run([SIGN_TOOL, "release", os.path.join(root, "lane.key"), self.archive, NEW_VERSION,
                        "windows-x64"], capture_output=True, check=True)
        with open(os.path.join(served, "version.txt"), "w") as f:
            f.write(NEW_VERSION)
        handler = functools.partial(QuietHandler, directory=os.path.join(root, "server"))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/update/"
        self.env = {"VELMORA_LANE_KEY": self.public_key, "VELMORA_E2E_KEY": self.public_key}

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def same_bytes(a, b):
    return read_bytes(a) == read_bytes(b)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Update(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not LANE or not os.path.isfile(os.path.join(LANE, "new", "Velmora.exe")):
            raise RuntimeError(f"the lane's builds of the program are missing in {LANE!r}")
        cls.release = LaneRelease(tempfile.mkdtemp(prefix="velmora-release-", dir=PREFIX.root))

    @classmethod
    def tearDownClass(cls):
        cls.release.close()

    def test_the_program_updates_itself_and_the_new_version_starts(self):
        rel = self.release
        config = {"update_base_url": rel.url, "update_base_urls": [rel.url], "magnifier_start_enabled": False}
        run = ProgramRun(PREFIX, "Velmora-update", config, replace=rel.old, env=rel.env)
        try:
            self.assertTrue(run.wait_for_window(SETTINGS_TITLE + r"2\.2\.0$", 60), run.output())
            # The automatic check offers the release; the player takes it and confirms.
            prompt = run.wait_for_window("^업데이트$", 60)
            if not prompt:
                screenshot("wine_update_no_prompt.png")
                self.fail("no update prompt:\n" + run.output())
            time.sleep(0.5)
            screenshot("wine_update_prompt.png")
            xdotool("windowactivate", "--sync", str(prompt))
            key("Return")
            # The download's progress window has the same title as the box that
            # follows it: the box is up once the release is unpacked.
            staged = wait_until(lambda: glob.glob(os.path.join(
                run.base, ".velmora_staging", "velmora_update_*", "extracted", "updater.exe")), 120)
            self.assertTrue(staged, "the release was not unpacked:\n" + run.output())
            time.sleep(1.0)
            done = run.wait_for_window("^자동 업데이트$", 30)
            if not done:
                screenshot("wine_update_no_box.png")
                self.fail("no box after the download:\n" + run.output())
            screenshot("wine_update_downloaded.png")
            xdotool("windowactivate", "--sync", str(done))
            key("Return")
            self.assertEqual(run.process.wait(timeout=60), 0, run.output())
            # The updater replaces the files and starts the new version.
            started = time.monotonic()
            settings = run.wait_for_window(SETTINGS_TITLE + NEW_VERSION.replace(".", r"\.") + "$", 180)
            if not settings:
                screenshot("wine_update_not_restarted.png")
                self.fail(f"the new version did not start; running: {PREFIX.processes()}")
            print(f"from the program's exit to the new version's settings window: "
                  f"{time.monotonic() - started:.1f} s", flush=True)
            time.sleep(1.0)
            screenshot("wine_updated_settings_window.png")
            self.assertTrue(same_bytes(os.path.join(run.base, "Velmora.exe"), rel.new_program))
            # Kept for good once the new version said it started well.
            self.assertTrue(wait_until(lambda: not os.path.exists(os.path.join(run.base, ".velmora_update")), 120),
                            "the install was not committed")
            self.assertTrue(os.path.isfile(os.path.join(run.base, "data", "config.json")))
            wm_close(settings)
            if not wait_until(lambda: "velmora.exe" not in PREFIX.processes(), 60):
                screenshot("wine_update_close_failed.png")
                self.fail(f"the new version did not end on close: {PREFIX.processes()}")
        finally:
            run.stop()
            PREFIX.end_program("velmora.exe")
            PREFIX.end_program("hud_magnifier.exe")

    def old_copy(self, folder):
        """The zip unpacked into C:\\<folder> with the lane's old builds, and
        the release staged inside it as the program leaves it for the updater
        after its check. Returns the folder, the unpacked release and the
        updater's command line."""
        rel = self.release
        base = PREFIX.unpack(folder)
        for name, source in rel.old.items():
            shutil.copy(source, os.path.join(base, name))
        staged = os.path.join(base, ".velmora_staging", "velmora_update_lane")
        extracted = os.path.join(staged, "extracted")
        with zipfile.ZipFile(rel.archive) as z:
            z.extractall(extracted)
        served = os.path.dirname(rel.archive)
        shutil.copy(rel.archive, os.path.join(staged, "update.zip"))
        shutil.copy(os.path.join(served, "Velmora-windows-x64.manifest"), os.path.join(staged, "release.manifest"))
        shutil.copy(os.path.join(served, "Velmora-windows-x64.manifest.sig"),
                    os.path.join(staged, "release.manifest.sig"))
        windows_base = "C:\\" + folder
        command = ["wine", os.path.join(extracted, "updater.exe"), windows_base + "\\Velmora.exe",
                   windows_base + "\\.velmora_staging\\velmora_update_lane\\extracted\\Velmora.exe", "2.2.0"]
        return base, extracted, command

    def test_a_file_swapped_after_the_check_is_not_installed(self):
        rel = self.release
        base, extracted, command = self.old_copy("Velmora-swap")
        # A DLL the program loads, swapped in the unpacked release after the check.
        with open(os.path.join(extracted, "Qt6Network.dll"), "wb") as f:
            f.write(b"MZ planted")
        original = read_bytes(os.path.join(base, "Qt6Network.dll"))
        # Output to a file: the old program the updater starts again inherits it
        # and would hold a pipe open.
        with tempfile.TemporaryFile() as out:
            updater = subprocess.run(command, env=dict(PREFIX.env, **rel.env), stdout=out, stderr=out,
                                     timeout=180)
            out.seek(0)
            err = out.read().decode("utf-8", "replace")
        try:
            self.assertEqual(updater.returncode, 1, err)
            self.assertIn("differs from the signed release: Qt6Network.dll", err)
            self.assertEqual(read_bytes(os.path.join(base, "Qt6Network.dll")), original)
            self.assertFalse(same_bytes(os.path.join(base, "Velmora.exe"), rel.new_program))
            self.assertFalse(os.path.exists(os.path.join(base, ADDED_FILE)))
            self.assertFalse(os.path.exists(os.path.join(base, ".velmora_update")))
            # The old version is started again and tells the player.
            self.assertTrue(wait_until(lambda: windows_named("^자동 업데이트$"), 60), PREFIX.processes())
            time.sleep(2.0)  # its first paint
            screenshot("wine_update_refused_box.png")
        finally:
            PREFIX.end_program("velmora.exe")
            PREFIX.end_program("hud_magnifier.exe")

    def test_an_install_cut_short_is_undone_by_the_updater(self):
        rel = self.release
        base, _, command = self.old_copy("Velmora-cut")
        log = open(os.path.join(PREFIX.root, "updater-cut.log"), "w+b")
        updater = subprocess.Popen(command, env=dict(PREFIX.env, VELMORA_UPDATER_PAUSE_AFTER="1", **rel.env),
                                   stdout=log, stderr=log)
        try:
            self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(base, ".velmora_update", "paused")), 120),
                            "the updater did not get going")
            updater.kill()  # cut short after its first file
            updater.wait(timeout=20)
            PREFIX.end_program("updater.exe")
            self.assertTrue(os.path.exists(os.path.join(base, ADDED_FILE)))  # half installed
            # Started by hand, the program hands the undo to a copy of the
            # updater and ends before it loads its DLLs; the updater starts it again.
            program = subprocess.Popen(["wine", os.path.join(base, "Velmora.exe")], cwd=base,
                                       env=dict(PREFIX.env, **rel.env), stdout=log, stderr=log)
            code = program.wait(timeout=60)
            log.flush()
            log.seek(0)
            self.assertEqual(code, 0, log.read().decode("utf-8", "replace")[-4000:])
            settings = wait_until(lambda: windows_named(SETTINGS_TITLE + r"2\.2\.0$"), 120)
            self.assertTrue(settings, f"the program was not started again: {PREFIX.processes()}")
            self.assertFalse(os.path.exists(os.path.join(base, ADDED_FILE)))
            self.assertFalse(os.path.exists(os.path.join(base, ".velmora_update")))
            self.assertFalse(same_bytes(os.path.join(base, "Velmora.exe"), rel.new_program))
        finally:
            log.close()
            PREFIX.end_program("velmora.exe")
            PREFIX.end_program("updater.exe")
            PREFIX.end_program("hud_magnifier.exe")


class SpeechOutage(unittest.TestCase):
    def test_a_spoken_alert_without_the_voice_plays_the_default_alert_sound(self):
        # The voice service's port refuses every connection: bound, never listening.
        refusing = socket.socket()
        refusing.bind(("127.0.0.1", 0))
        url = f"ws://127.0.0.1:{refusing.getsockname()[1]}/speech/v1"

        def press(run):
            for _ in range(2):  # the outage goes on: the second alert falls back too
                key("F2")
                self.assertTrue(wait_until(lambda: sound_streams("Velmora.exe"), 8),
                                "the failed spoken alert played nothing:\n" + run.output())
                self.assertTrue(wait_until(lambda: not sound_streams("Velmora.exe"), 10),
                                "the default alert sound did not end")
                time.sleep(1.5)  # past the card's end
            self.assertEqual(run.output().count("could not be made"), 1, run.output())
        try:
            Sound.alert_run(self, "Velmora-speech-outage", "tts:ko-KR-SunHiNeural", press,
                            tts_service={"url": url})
        finally:
            refusing.close()


class SingleCopy(unittest.TestCase):
    def test_a_second_start_shows_the_running_copy_and_ends(self):
        run = ProgramRun(PREFIX, "Velmora-single")
        log = open(os.path.join(PREFIX.root, "Velmora-single-second.log"), "w+b")
        try:
            self.assertTrue(run.wait_for_window(SETTINGS_TITLE, 60), "no settings window:\n" + run.output())
            self.assertTrue(wait_until(lambda: run.config() is not None, 10), "no config.json")
            config_path = os.path.join(run.data, "config.json")
            with open(config_path, "rb") as f:
                before = f.read()
            second = subprocess.Popen(["wine", os.path.join(run.base, "Velmora.exe")], cwd=run.base,
                                      env=PREFIX.env, stdout=log, stderr=subprocess.STDOUT)
            try:
                code = second.wait(timeout=90)
            except subprocess.TimeoutExpired:
                second.kill()
                self.fail(f"a second copy runs beside the first: {PREFIX.processes()}")
            log.seek(0)
            second_output = log.read().decode("utf-8", "replace")
            self.assertEqual(code, 0, second_output[-4000:])
            self.assertNotIn("did not answer", second_output)
            self.assertTrue(run.running(), run.output())
            self.assertEqual(PREFIX.processes().count("velmora.exe"), 1, PREFIX.processes())
            self.assertTrue(windows_named(SETTINGS_TITLE), "the settings window is gone")
            with open(config_path, "rb") as f:
                self.assertEqual(f.read(), before)
        finally:
            log.close()
            run.stop()
            PREFIX.end_program("velmora.exe")
            PREFIX.end_program("hud_magnifier.exe")

    def test_version_is_printed_without_starting(self):
        base = PREFIX.unpack("Velmora-version")
        done = subprocess.run(["wine", os.path.join(base, "Velmora.exe"), "--version"], cwd=base,
                              env=PREFIX.env, capture_output=True, timeout=90)
        self.assertEqual(done.returncode, 0, done.stderr.decode("utf-8", "replace")[-2000:])
        self.assertRegex(done.stdout.decode("utf-8", "replace"), r"^Velmora \d+\.\d+")
        self.assertFalse(os.path.exists(os.path.join(base, "data")))


# The start of the game's HP line in its client area (the status window drawn
# at 40, 60): a ring there hides the line's mark and the window's left frame.
HP_LINE = (52, 113)
RED_RING = {"cursor_highlight_enabled": True, "cursor_highlight_size": 60, "cursor_highlight_thickness": 4,
            "cursor_highlight_alpha": 120, "cursor_highlight_color": [255, 0, 0, 255],
            "cursor_highlight_use_image_cursor": False}


class StatusUnderOurRing(unittest.TestCase):
    def test_the_ring_on_the_hp_line_pauses_nothing_and_a_closed_window_still_does(self):
        picture = os.path.join(PREFIX.root, "game_ring.bmp")
        draw_game_picture(picture, status_window=True)
        game = StandInGame(PREFIX, picture=picture)

        def paused(run):
            return (run.config() or {}).get("global_paused")

        def steps(settings, run):
            game.activate()
            time.sleep(3.0)  # the plugin takes the character as the reference
            self.assertIs(paused(run), False, run.output())
            # The pointer rests on the HP line: the screen copy shows our ring there.
            left, top = client_origin(game.window)
            xdotool("mousemove", str(left + HP_LINE[0]), str(top + HP_LINE[1]))
            time.sleep(0.5)
            screenshot("wine_status_ring_on_hp.png")
            red, green, blue = pixel_rgb(left + HP_LINE[0] + 26, top + HP_LINE[1])
            self.assertTrue(red > 200 and green < 80 and blue < 80, (red, green, blue))
            end = time.monotonic() + 3.0
            while time.monotonic() < end:
                self.assertIs(paused(run), False, "the ring on the HP line paused the timers")
                time.sleep(0.2)
            # Over the game away from the status window: closing it pauses.
            xdotool("mousemove", str(left + 420), str(top + 380))
            time.sleep(0.5)
            draw_game_picture(picture, status_window=False)
            self.assertTrue(wait_until(lambda: paused(run) is True, 10),
                            "no automatic pause without the status window:\n" + run.output())
        run_with_tab(self, "Velmora-ring", game, STATUS_TAB, "wine_status_ring_tab.png", steps, RED_RING)


def card_pixels(view, tile, row):
    """The pixels of the view window's card in `row` (0 = the stopwatch on top)."""
    left, top = client_origin(view)
    return area_pixels(left + 4, top + row * tile + 4, tile - 8, tile - 8)


class ViewActivation(unittest.TestCase):
    """Clicks on the view window's cards run them and leave the game in front,
    so the next hotkey still starts its card."""

    def test_clicked_cards_leave_the_game_in_front(self):
        hotkey = {"icon": "", "duration": 60, "alert_sec": 0, "sound": "", "vol": 100, "enabled": True}
        config = dict(HOTKEY_CONFIG, magnifier_start_enabled=False,
                      dynamic_buffs={name: dict(hotkey, name=name) for name in ("F1", "F2", "F3")},
                      fixed_buffs=[{"id": "npc1", "show": True, "name": "NPC 버프", "icon": "",
                                    "duration": 1800, "alert_sec": 0, "sound": "", "vol": 100,
                                    "repeat": False}])
        game = StandInGame(PREFIX)
        run = ProgramRun(PREFIX, "Velmora-activation", config)
        try:
            self.assertTrue(game.window, "no stand-in game window")
            settings = run.wait_for_window(SETTINGS_TITLE, 60)
            self.assertTrue(settings, run.output())
            # The settings window out of the way, as while playing. Wine answers the
            # window manager's offer of the focus to a window that takes no
            # activation by activating the program's last active window instead,
            # which Windows never does.
            xdotool("windowminimize", "--sync", str(settings))
            game.activate()
            view = run.wait_for_window(VIEW_TITLE, 10)
            self.assertTrue(view, "the view window did not show over the game")
            time.sleep(0.5)
            tile = geometry(view)[2]  # one card wide: the stopwatch, then the click timer

            def front():
                active = xdotool("getactivewindow")
                return f"{active} ({xdotool('getwindowname', active)})" if active else "none"

            def game_stays_in_front():
                # The foreground moves on a click's activation; give it time to.
                end = time.monotonic() + 1.0
                while time.monotonic() < end:
                    if xdotool("getactivewindow") != str(game.window):
                        return False
                    time.sleep(0.05)
                return True

            def hotkey_starts_its_card(name, shot):
                height = geometry(view)[3]
                key(name)
                if not wait_until(lambda: geometry(view)[3] > height, 5):
                    screenshot(shot)
                    self.fail(f"{name} after the click started no card: the game lost the keyboard "
                              f"(view {view} {geometry(view)}, views {windows_named(VIEW_TITLE)}, in front {front()})")

            for row, name, what in ((1, "F1", "click_card"), (0, "F2", "stopwatch")):
                before = card_pixels(view, tile, row)
                click_at(view, tile // 2, row * tile + tile // 2)
                # It runs: its face changes from the idle one and goes on changing.
                self.assertTrue(wait_until(lambda: card_pixels(view, tile, row) != before, 5),
                                f"the {what} did not start")
                started = card_pixels(view, tile, row)
                self.assertTrue(wait_until(lambda: card_pixels(view, tile, row) != started, 5),
                                f"the {what} does not count")
                screenshot(f"wine_activation_{what}.png")
                self.assertTrue(game_stays_in_front(),
                                f"the {what}'s click took the foreground: {front()}")
                hotkey_starts_its_card(name, f"wine_activation_{what}_key.png")

            # A right click opens the click timer's menu at the pointer; its first
            # item, taken with the mouse, closes it. The game keeps the keyboard.
            left, top = client_origin(view)  # moved: the view keeps its centre as it grows
            at = (left + tile // 2, top + tile + tile // 2)
            beside = (left + tile + 4, at[1] + 4, 24, 12)  # the menu, wider than the view, covers the game there
            game_there = area_pixels(*beside)
            xdotool("mousemove", str(at[0]), str(at[1]))
            xdotool("click", "3")
            self.assertTrue(wait_until(lambda: area_pixels(*beside) != game_there, 5), "no menu opened")
            screenshot("wine_activation_menu.png")
            xdotool("mousemove", str(at[0] + 12), str(at[1] + 8))
            xdotool("click", "1")
            self.assertTrue(wait_until(lambda: area_pixels(*beside) == game_there, 5),
                            "the menu stayed open")
            self.assertTrue(game_stays_in_front(),
                            f"the menu took the foreground: {front()}")
            hotkey_starts_its_card("F3", "wine_activation_menu_key.png")

            xdotool("windowactivate", "--sync", str(settings))  # back from the task bar, to close it
            self.assertEqual(close_settings(run), 0, run.output())
        finally:
            run.stop()
            game.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
