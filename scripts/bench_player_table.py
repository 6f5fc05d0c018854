"""Prints the rows scripts/bench-player.sh gathered as one table: every goal,
each scene at each screen size and compositor, one column per program
folder with the load average beside each figure.

Usage: bench_player_table.py ROWS_TSV LABEL=DIR [LABEL=DIR ...]
"""
import sys

# goal, scene, what is measured, target
SCENES = [
    ("1", "moving_highlight_on", "pointer moving, highlight on", "<= 2 % P+X"),
    ("1", "still_over_off", "still pointer, highlight on minus off", "<= 0.5 % P+X"),
    ("1", "moving_highlight_off", "pointer moving, highlight off (reference)", ""),
    ("2", "status_found", "status window found (whole program)", "tracking <= 0.3 % P+X"),
    ("2", "status_lost", "status window lost (whole program)", "tracking <= 0.3 % P+X"),
    ("3", "idle_nostatus_0cards", "idle, no status window, 0 cards", "<= 0.5 %"),
    ("3", "idle_nostatus_10cards", "idle, no status window, 10 cards", "<= 1.5 %"),
    ("4", "key_to_card_p99_ms", "key to card p99 (ms)", "<= 10 ms"),
    ("4", "rss_30cards_kib", "RSS with 30 cards (MiB)", "<= 60 MiB"),
    ("4", "startup_ms", "start to settings window, longest of 5 (ms)", "< 1000 ms"),
]


def main() -> None:
    rows = {}
    for line in open(sys.argv[1], encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) != 8:
            continue
        label, comp, screen, _goal, scene, prog, x, load = parts
        rows[(label, comp, screen, scene)] = (prog, x, load.split(" ")[0])
    labels = [a.split("=", 1)[0] for a in sys.argv[2:]] or sorted({k[0] for k in rows})

    # Derived: the still pointer's cost over the highlight switched off.
    for (label, comp, screen, scene), (prog, x, load) in list(rows.items()):
        if scene != "still_highlight_on":
            continue
        off = rows.get((label, comp, screen, "idle_nostatus_0cards"))
        if off:
            try:
                d_prog = float(prog) - float(off[0])
                d_x = float(x) - float(off[1])
                rows[(label, comp, screen, "still_over_off")] = (f"{d_prog:.2f}", f"{d_x:.2f}", load)
            except ValueError:
                pass

    def cell(key, scene):
        value = rows.get(key)
        if not value:
            return "-", ""
        prog, x, load = value
        try:
            p, xs = float(prog), float(x)
        except ValueError:
            return prog, load
        if scene.endswith("_ms"):
            return f"{p:.1f}", load
        if scene.endswith("_kib"):
            return f"{p / 1024:.1f}", load
        return f"{p + xs:5.2f} ({p:.2f}+{xs:.2f})", load

    places = sorted({(k[1], k[2]) for k in rows}, key=lambda p: (p[1] != "1280x800", p[0] != "on", p[1]))
    header = ["goal", "scene", "screen", "xcompmgr", "target"]
    for label in labels:
        header += [label, "load"]
    table = [header]
    for goal, scene, text, target in SCENES:
        for comp, screen in places:
            cells = []
            present = False
            for label in labels:
                value, load = cell((label, comp, screen, scene), scene)
                present |= value != "-"
                cells += [value, load]
            if present:
                table.append([goal, text, screen, comp, target] + cells)
    widths = [max(len(r[i]) for r in table) for i in range(len(header))]
    print("CPU cells: program + X server in % of one core, as total (program+X); "
          "load: 1-minute load average when the figure was taken.")
    for i, r in enumerate(table):
        print("  ".join(c.ljust(widths[j]) for j, c in enumerate(r)).rstrip())
        if i == 0:
            print("  ".join("-" * w for w in widths))


if __name__ == "__main__":
    main()
