#!/usr/bin/env python3
"""Writes the digit images the status component matches against.

resources/templates/{2k,4k}/0.png..9.png and resources/templates_wt/{2k,4k}/
0.png..9.png + slash.png: white glyphs of a 5x7 pixel font on black, scaled
x1 for 2k and x2 for 4k screens. Run from the repository root.
"""
import os
import struct
import zlib

GLYPHS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "slash": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
}


def png(rows, scale):
    w, h = len(rows[0]) * scale, len(rows) * scale
    raw = b""
    for r in rows:
        line = b"\x00" + bytes(255 if c == "1" else 0 for c in r for _ in range(scale))
        raw += line * scale

    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)  # 8-bit greyscale
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    for folder, names in (("templates", [str(d) for d in range(10)]),
                          ("templates_wt", [str(d) for d in range(10)] + ["slash"])):
        for res, scale in (("2k", 1), ("4k", 2)):
            out = os.path.join("resources", folder, res)
            os.makedirs(out, exist_ok=True)
            for n in names:
                with open(os.path.join(out, n + ".png"), "wb") as f:
                    f.write(png(GLYPHS[n], scale))


if __name__ == "__main__":
    main()
