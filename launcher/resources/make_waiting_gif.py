#!/usr/bin/env python3
"""Writes a waiting animation: eight dots on a ring with one highlighted dot going round (looping),
on a transparent background so that it sits on any window colour. Run once; the result is kept.

    make_waiting_gif.py [path] [size]
The launcher's is 41 x 41 (launcher/resources/waiting.gif), the maintenance tool's firmware
dialog's 32 x 32 (fwtool/resources/waiting.gif)."""
import math
import struct
import sys

SIZE = 41
FRAMES = 8
# Palette: background (transparent), dim dot, bright dot, unused.
PALETTE = [(255, 255, 255), (200, 208, 220), (40, 110, 200), (0, 0, 0)]
TRANSPARENT = 0


def frame_pixels(step):
    pixels = [TRANSPARENT] * (SIZE * SIZE)
    centre = SIZE / 2.0
    ring = SIZE * 14 / 41
    dot_radius_squared = (SIZE * 4 / 41) ** 2
    for dot in range(FRAMES):
        angle = 2 * math.pi * dot / FRAMES
        cx = centre + ring * math.cos(angle)
        cy = centre + ring * math.sin(angle)
        colour = 2 if dot == step else 1
        for y in range(SIZE):
            for x in range(SIZE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= dot_radius_squared:
                    pixels[y * SIZE + x] = colour
    return pixels


def lzw_literal(pixels, min_code_size=2):
    """LZW data that sends every pixel as a literal code, clearing before the table grows too big."""
    clear = 1 << min_code_size
    end = clear + 1
    out, bits, nbits = bytearray(), 0, 0

    def emit(code, width):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    width = min_code_size + 1
    emit(clear, width)
    next_code, first = end + 1, True
    for p in pixels:
        emit(p, width)
        if first:
            first = False
            continue
        next_code += 1
        if next_code == (1 << width):
            if width < 12:
                width += 1
        if next_code >= 4000:
            emit(clear, width)
            width, next_code, first = min_code_size + 1, end + 1, True
    emit(end, width)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def main(path):
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0xF1, 0, 0)  # global table of 4 colours
    for r, g, b in PALETTE:
        gif += bytes((r, g, b))
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for step in range(FRAMES):
        # 100 ms; each frame is cleared to the background (disposal 2) and has a transparent colour
        gif += b"\x21\xF9\x04\x09" + struct.pack("<H", 10) + bytes((TRANSPARENT, 0))
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        gif += b"\x02" + sub_blocks(lzw_literal(frame_pixels(step)))
    gif += b"\x3B"
    with open(path, "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    if len(sys.argv) > 2:
        SIZE = int(sys.argv[2])
    main(sys.argv[1] if len(sys.argv) > 1 else "waiting.gif")
