"""The Windows program as a player runs it, under Wine: a fresh prefix, the
zip unpacked into it, the stand-in game, and looks from outside (windows,
pixels, files, processes).

Environment (set by the CTest registration):
  VELMORA_WINDOWS_ZIP     the zip a player downloads
  VELMORA_WINE_STANDINS   folder with the stand-in game ragexe.exe and powercfg.exe
  VELMORA_SCREENSHOTS     where screenshots go
"""
import ctypes
import ctypes.util
import json
import os
import shutil
import subprocess
import tempfile
import time
import zipfile

ZIP = os.environ.get("VELMORA_WINDOWS_ZIP", "")
STANDINS = os.environ.get("VELMORA_WINE_STANDINS", "")
SCREENSHOTS = os.environ.get("VELMORA_SCREENSHOTS", tempfile.gettempdir())

SETTINGS_TITLE = "^Velmora  v"
VIEW_TITLE = "뷰창$"


def wait_until(predicate, timeout, step=0.1):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= end:
            return value
        time.sleep(step)


def xdotool(*args):
    p = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return p.stdout.strip() if p.returncode == 0 else ""


def windows_named(pattern, visible=True):
    args = ["search"] + (["--onlyvisible"] if visible else []) + ["--name", pattern]
    out = xdotool(*args)
    return [int(w) for w in out.split()] if out else []


def client_origin(window):
    """Where the window's client area starts on the screen (xwininfo's absolute
    corner; xdotool's geometry of a framed Wine window is off by its frame)."""
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    values = {}
    for line in out.splitlines():
        if "Absolute upper-left" in line:
            name, value = line.split(":", 1)
            values[name.strip()[-1]] = int(value)
    return values.get("X", 0), values.get("Y", 0)


def click_at(window, x, y):
    """A click at a point of the window's client area."""
    left, top = client_origin(window)
    xdotool("mousemove", str(left + x), str(top + y))
    xdotool("click", "1")


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", str(window))
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return tuple(int(values.get(k, 0)) for k in ("X", "Y", "WIDTH", "HEIGHT"))


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def wm_close(window):
    """Asks the window to close as the window manager's close button does
    (WM_DELETE_WINDOW); Wine turns it into the window's own close request."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        sent = x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)) != 0
        x11.XFlush(display)
        return sent
    finally:
        x11.XCloseDisplay(display)


def screenshot(name, window="root"):
    os.makedirs(SCREENSHOTS, exist_ok=True)
    path = os.path.join(SCREENSHOTS, name)
    subprocess.run(["import", "-window", str(window), path], capture_output=True)
    return path


# The X session's tray (scripts/x11-session.sh: trayer, 120x24 at the bottom right).
TRAY_AREA = (1160, 776, 120, 24)


def area_pixels(x, y, width, height):
    """The raw RGB bytes of a screen area."""
    return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                           "-depth", "8", "rgb:-"], capture_output=True).stdout


def pixel_rgb(x, y):
    """The colour of one screen pixel as (r, g, b)."""
    out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8",
                          "txt:-"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("0,0:"):
            inner = line.split("(", 1)[1].split(")", 1)[0]
            return tuple(int(float(v)) for v in inner.split(",")[:3])
    return None


def key(name, hold=0.15):
    """A press as long as a player's, well beyond the 20 ms key poller."""
    xdotool("keydown", name)
    time.sleep(hold)
    xdotool("keyup", name)


def sound_streams(application):
    """The sound server's playback streams of one application (by its name)."""
    out = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True).stdout
    return [block for block in out.split("Sink Input #")[1:]
            if f'application.name = "{application}"' in block]


def draw_game_picture(path, status_window=True):
    """The stand-in game's picture (scenery, and the status window drawn with the
    shipped digit glyphs) by the Linux build's tool, swapped in whole."""
    tool = os.environ.get("VELMORA_STATUS_IMAGE_TOOL", "")
    resources = os.environ.get("VELMORA_HOST_RESOURCES", "")
    subprocess.run([tool, resources, path + ".new.bmp", "640", "480"] + ([] if status_window else ["--closed"]),
                   check=True, capture_output=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    os.replace(path + ".new.bmp", path)


class WinePrefix:
    """One fresh prefix for the whole run (about 20 s to make)."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="velmora-wine-")
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.root, "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        started = time.monotonic()
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, capture_output=True, timeout=300)
        # The program asks for "Malgun Gothic", as on Windows; Wine has no such
        # font, so it is pointed at the host's Korean font.
        self.reg_add(r"HKCU\Software\Wine\Fonts\Replacements", "Malgun Gothic", "NanumGothic")
        self.boot_seconds = time.monotonic() - started
        self.drive_c = os.path.join(self.env["WINEPREFIX"], "drive_c")

    def reg_add(self, key_path, name, data, kind="REG_SZ"):
        subprocess.run(["wine", "reg", "add", key_path, "/v", name, "/t", kind, "/d", data, "/f"],
                       env=self.env, check=True, capture_output=True, timeout=120)

    def unpack(self, folder_name):
        """The zip unpacked as a player would, into C:\\<folder_name>."""
        target = os.path.join(self.drive_c, folder_name)
        shutil.rmtree(target, ignore_errors=True)
        with zipfile.ZipFile(ZIP) as z:
            z.extractall(target)
        return target

    def _host_processes(self):
        """(pid, command line) of every host process of this prefix. Wine runs
        each Windows program as a host process whose command line names the
        .exe and whose environment names the prefix (Wine 8's tasklist lists
        nothing)."""
        marker = ("WINEPREFIX=" + self.env["WINEPREFIX"]).encode()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if marker not in f.read().split(b"\0"):
                        continue
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    args = [a.decode("utf-8", "replace") for a in f.read().split(b"\0") if a]
            except OSError:
                continue
            yield int(pid), args

    def processes(self):
        """Image names (lower case) of the Windows programs running in this prefix."""
        names = []
        for _, args in self._host_processes():
            for arg in args:
                image = arg.replace("\\", "/").rsplit("/", 1)[-1].lower()
                if image.endswith(".exe"):
                    names.append(image)
                    break
        return names

    def end_program(self, image):
        """Ends every running copy of a Windows program of this prefix, such as
        one the updater started (nobody's child here), and waits until they are
        gone: the files a killed copy held stay held until then."""
        killed = []
        for pid, args in self._host_processes():
            if any(a.replace("\\", "/").rsplit("/", 1)[-1].lower() == image for a in args):
                try:
                    os.kill(pid, 9)
                    killed.append(pid)
                except OSError:
                    pass
        deadline = time.time() + 10
        while killed and time.time() < deadline:
            alive = {pid for pid, _ in self._host_processes()}
            killed = [pid for pid in killed if pid in alive]
            if killed:
                time.sleep(0.1)

    def install_power_tool(self):
        """The stand-in powercfg.exe where the optimizer looks for it (Wine has
        none); its state folder is returned."""
        state = os.path.join(self.drive_c, "velmora_powercfg")
        os.makedirs(state, exist_ok=True)
        shutil.copy(os.path.join(STANDINS, "powercfg.exe"),
                    os.path.join(self.drive_c, "windows", "system32", "powercfg.exe"))
        self.env["VELMORA_POWERCFG_DIR"] = "C:\\velmora_powercfg"
        return state

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        shutil.rmtree(self.root, ignore_errors=True)


class ProgramRun:
    """Velmora.exe from an unpacked zip, with a configuration of the test's choosing."""

    def __init__(self, prefix, folder_name, config=None, replace=None, env=None):
        self.prefix = prefix
        self.base = prefix.unpack(folder_name)
        for name, source in (replace or {}).items():  # files of another build of the program
            shutil.copy(source, os.path.join(self.base, name))
        self.data = os.path.join(self.base, "data")
        if config is not None:
            os.makedirs(self.data, exist_ok=True)
            with open(os.path.join(self.data, "config.json"), "w", encoding="utf-8") as f:
                json.dump(config, f, ensure_ascii=False)
        self.log = open(os.path.join(prefix.root, folder_name + ".log"), "w+b")
        self.started_at = time.monotonic()
        self.process = subprocess.Popen(["wine", os.path.join(self.base, "Velmora.exe")],
                                        cwd=self.base, env=dict(prefix.env, **(env or {})), stdout=self.log,
                                        stderr=subprocess.STDOUT)

    def running(self):
        return self.process.poll() is None

    def wait_for_window(self, pattern, timeout=30):
        found = wait_until(lambda: windows_named(pattern), timeout)
        return found[0] if found else 0

    def config(self):
        try:
            with open(os.path.join(self.data, "config.json"), encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def output(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait(timeout=20)
        self.log.close()


class StandInGame:
    """The stand-in game client (a Windows program named ragexe.exe, window class Ragnarok)."""

    def __init__(self, prefix, start_affinity=None, picture=None):
        self.affinity_file = os.path.join(prefix.root, "game_affinity.txt")
        env = dict(prefix.env, VELMORA_GAME_SECONDS="600", VELMORA_GAME_AFFINITY_FILE=self.affinity_file)
        if picture:  # a BMP it shows as its client area, read again when it changes
            env["VELMORA_GAME_IMAGE"] = "Z:" + os.path.abspath(picture).replace("/", "\\")
        if start_affinity:
            env["VELMORA_GAME_START_AFFINITY"] = format(start_affinity, "x")
        self.process = subprocess.Popen(["wine", os.path.join(STANDINS, "ragexe.exe")], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = wait_until(lambda: windows_named("^Ragnarok$"), 30)
        self.window = found[0] if found else 0

    def affinity(self):
        """The game's own reading of its affinity mask (it writes it 5 times a second)."""
        try:
            with open(self.affinity_file) as f:
                return int(f.read().split()[0], 16)
        except (OSError, ValueError, IndexError):
            return None

    def activate(self):
        # A click into the game as well, as a player brings it back: Wine takes
        # its own foreground from that even when a window of another Wine
        # process asked to be in front a moment after the window manager's switch.
        xdotool("windowactivate", "--sync", str(self.window))
        x, y, width, height = geometry(self.window)
        xdotool("mousemove", str(x + width // 2), str(y + height * 2 // 3))
        xdotool("click", "1")
        time.sleep(0.3)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=20)


def other_program(prefix):
    """Another Windows program brought to the front (Wine's notepad)."""
    process = subprocess.Popen(["wine", "notepad"], env=prefix.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    found = wait_until(lambda: windows_named("Notepad"), 30)
    if found:
        xdotool("windowactivate", "--sync", str(found[0]))
        time.sleep(0.3)
    return process
