#!/usr/bin/env python3
"""Turns the screen Xvfb keeps in a file (-fbdir, XWD format, 24 or 32 bits
per pixel, true colour) into a PNG picture:  xwd-to-png.py SCREEN.xwd OUT.png"""
import struct
import sys
import zlib

data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header_size, _, _, depth, width, height = fields[:6]
byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
red_mask, green_mask, blue_mask = fields[14:17]
ncolors = fields[19]
if bits_per_pixel not in (24, 32):
    sys.exit(f"{bits_per_pixel} bits per pixel is not supported")
pixels = data[header_size + 12 * ncolors:]
step = bits_per_pixel // 8
endian = "<" if byte_order == 0 else ">"


def shift(mask):
    return (mask & -mask).bit_length() - 1


shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]
rows = bytearray()
for y in range(height):
    rows.append(0)
    line = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
    for x in range(width):
        raw = line[x * step:(x + 1) * step] + (b"\0" if step == 3 else b"")
        value = struct.unpack(endian + "I", raw)[0]
        rows.extend(((value & m) >> s) & 0xFF for m, s in zip((red_mask, green_mask, blue_mask), shifts))


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


with open(sys.argv[2], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
    out.write(chunk(b"IEND", b""))
