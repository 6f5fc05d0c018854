#!/usr/bin/env python3
"""Fails when a file under src/ includes a header from a layer above its own,
when a file outside src/config/ reaches the configuration document, or when
the base or configuration library links Qt Widgets.

Usage: check_layers.py SRC_DIR [LINK_GRAPH_DIR]
With LINK_GRAPH_DIR, it also reads the <target>.links files the configure step
writes there.
"""
import pathlib
import re
import sys

# Bottom to top. A folder may include its own headers and those of folders on
# lower rows; folders on one row are independent of each other.
LAYERS = [
    ["base"],
    ["platform"],
    ["optimizer_helper"],
    ["config"],
    ["input", "audio"],
    ["widgets"],
    ["integration", "cursor_overlay", "dbsearch", "update"],
    ["overlay"],
    ["settings"],
    ["app"],
]
RANK = {folder: row for row, folders in enumerate(LAYERS) for folder in folders}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)

# The configuration is read and edited through its owner (config/config_owner.h)
# only; the stored document and the readers of its raw keys stay inside
# src/config/. Comments count too: they name what the code reaches.
DOCUMENT_NAMES = re.compile(
    r"\b(CFG|DEFAULT_CFG|load_cfg|save_cfg|save_cfg_logged|cfg_number|cfg_bool|cfg_text|"
    r"record_int|record_text|record_real|record_number|record_flag|repair_record_number|"
    r"hotkey_record_enabled|_?ensure_dynamic_presets|_?sync_dynamic_buffs_to_current_preset|"
    r"_?load_dynamic_preset_into_active|_?make_new_dynamic_preset_id|"
    r"_?make_new_dynamic_preset_name|_?normalize_dynamic_buffs_dict)\b")
DOCUMENT_HEADERS = {"config/config_access.h", "config/record_fields.h", "config/presets.h"}

# Libraries that must stay free of Widgets.
WIDGET_FREE_TARGETS = ["velmora_base", "velmora_config"]


def check_includes(src: pathlib.Path) -> list[str]:
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        own = path.relative_to(src).parts[0]
        if own not in RANK:
            problems.append(f"{path}: folder '{own}' has no layer; add it to LAYERS")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if "/" not in target:
                continue  # a file beside it
            folder = target.split("/", 1)[0]
            if folder not in RANK:
                continue  # not one of ours (a component's header)
            if folder == own:
                continue
            if RANK[folder] >= RANK[own]:
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"{path}:{line}: '{own}' includes \"{target}\" from layer '{folder}'")
    return problems


def check_document_access(root: pathlib.Path, folders: list[str]) -> list[str]:
    problems = []
    for folder in folders:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            rel = path.relative_to(root)
            if rel.parts[:2] == ("src", "config"):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                if match.group(1) in DOCUMENT_HEADERS:
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append(f"{path}:{line}: includes \"{match.group(1)}\"; "
                                    "use config/config_owner.h")
            for match in DOCUMENT_NAMES.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"{path}:{line}: reaches the configuration document "
                                f"({match.group(1)}); use config/config_owner.h")
    return problems


def check_links(graph_dir: pathlib.Path) -> list[str]:
    """Reads <target>.links (every library the target links, directly or not),
    which the configure step writes."""
    problems = []
    for target in WIDGET_FREE_TARGETS:
        links = graph_dir / f"{target}.links"
        if not links.is_file():
            problems.append(f"{links}: missing; the link graph of {target} was not written")
            continue
        linked = links.read_text(encoding="utf-8").split()
        for lib in linked:
            if "Widgets" in lib:
                problems.append(f"{target} links {lib}")
    return problems


def main() -> int:
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    src = pathlib.Path(sys.argv[1])
    problems = check_includes(src)
    problems += check_document_access(src.parent, ["src", "components"])
    if len(sys.argv) == 3:
        problems += check_links(pathlib.Path(sys.argv[2]))
    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} problem(s)")
        return 1
    print("layering: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
