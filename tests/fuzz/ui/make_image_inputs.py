#!/usr/bin/python3
"""Writes ui_fuzz_image's generated inputs: small sound pictures in the formats no drawing
program here writes (seeds/image) and the decoder's past crash inputs, minimized
(crashes/image).

Each file is what ui_fuzz_image reads: four bytes of mask colour (here 0, no mask), then the
picture. Run it again after changing a generator; the files are committed.
"""
import io
import os
import struct
import zlib

from PIL import Image

MASK = b"\0\0\0\0"


def segment(marker, body):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body


def pnm16():
    # A well-formed 2x2 greyscale PNM with 16-bit samples (maximum 65535).
    return b"P5\n2 2\n65535\n" + bytes(range(8))


def pnm16_rgb():
    return b"P6\n2 1\n65535\n" + bytes(range(12))


def pnm_int_overflow():
    # A width whose digits overflow int while it is read.
    return b"P5\n60000000000 1\n255\n" + b"\0" * 8


def jpeg_dht_too_many_codes():
    # A DHT segment whose 16 code counts add up to far more than the 256 values a table holds.
    counts = bytes([255] * 16)
    return b"\xff\xd8" + segment(0xC4, b"\x00" + counts + bytes(300)) + b"\xff\xd9"


def jpeg_progressive_undefined_table():
    # A progressive 8x8 greyscale JPEG whose first scan names Huffman table 1, never defined.
    dqt = segment(0xDB, b"\x00" + bytes([1] * 64))
    sof2 = segment(0xC2, b"\x08" + struct.pack(">HH", 8, 8) + b"\x01" + b"\x01\x11\x00")
    sos = segment(0xDA, b"\x01" + b"\x01\x11" + b"\x00\x00\x00")
    return b"\xff\xd8" + dqt + sof2 + sos + b"\x12\x34\x56\x78" * 8 + b"\xff\xd9"


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_huge_header():
    # A header claiming 16384x16384 RGBA pixels, with one short data chunk.
    ihdr = struct.pack(">IIBBBBB", 16384, 16384, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(b"\0" * 64))
            + png_chunk(b"IEND", b""))


def bmp_short_palette():
    # A 2x1 8-bit BMP with a one-entry palette whose pixels use index 200.
    pixels = bytes([200, 200, 0, 0])
    header = struct.pack("<IiiHHIIiiII", 40, 2, 1, 1, 8, 0, len(pixels), 0, 0, 1, 0)
    palette = b"\x10\x20\x30\x00"
    offset = 14 + len(header) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + palette + pixels


def pil(fmt, mode, **options):
    img = Image.new(mode, (5, 3))
    img.putdata([((x * 60 + y * 20) % 256, (x * 30) % 256, (y * 90) % 256, 255 - x * 40)[:len(mode)]
                 if len(mode) > 1 else (x * 50 + y * 10) % 256 for y in range(3) for x in range(5)])
    out = io.BytesIO()
    img.save(out, fmt, **options)
    return lambda: out.getvalue()


def psd(compression):
    # 3x2 RGB, 8 bits, planes R, G, B; raw or PackBits with its row length table.
    w, h, channels = 3, 2, 3
    head = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, h, w, 8, 3) + struct.pack(">III", 0, 0, 0)
    planes = [bytes((c * 70 + i * 23) % 256 for i in range(w * h)) for c in range(channels)]
    if compression == 0:
        return head + struct.pack(">H", 0) + b"".join(planes)
    rows = []
    for plane in planes:
        for y in range(h):
            row = plane[y * w:(y + 1) * w]
            rows.append(bytes([257 - w, row[0]]) if len(set(row)) == 1 else bytes([w - 1]) + row)
    return head + struct.pack(">H", 1) + b"".join(struct.pack(">H", len(r)) for r in rows) + b"".join(rows)


def pic():
    # 2x2 with two chained packets: colour in mixed run-length form, alpha uncompressed.
    head = b"\x53\x80\xf6\x34" + bytes(84) + b"PICT" + struct.pack(">HHIHH", 2, 2, 0, 0, 0)
    packets = bytes([1, 8, 2, 0xE0]) + bytes([0, 8, 0, 0x10])
    rows = b""
    for y in range(2):
        rows += bytes([0x81, 200, 100 + y, 50]) + bytes([255, 128])
    return head + packets + rows


SEEDS = {
    "baseline.jpg": pil("JPEG", "RGB", quality=90),
    "progressive.jpg": pil("JPEG", "RGB", progressive=True, subsampling=2),
    "grey.jpg": pil("JPEG", "L"),
    "rgba.tga": pil("TGA", "RGBA"),
    "rgb_rle.tga": pil("TGA", "RGB", compression="tga_rle"),
    "grey.pgm": pil("PPM", "L"),
    "rgb.ppm": pil("PPM", "RGB"),
    "raw.psd": lambda: psd(0),
    "packbits.psd": lambda: psd(1),
    "runs.pic": pic,
}

CASES = {
    "pnm-16bit-grey": pnm16,
    "pnm-16bit-rgb": pnm16_rgb,
    "pnm-width-overflows-int": pnm_int_overflow,
    "jpeg-dht-over-256-codes": jpeg_dht_too_many_codes,
    "jpeg-progressive-undefined-huffman-table": jpeg_progressive_undefined_table,
    "png-claims-16384x16384": png_huge_header,
    "bmp-index-beyond-short-palette": bmp_short_palette,
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for folder, table in (("seeds", SEEDS), ("crashes", CASES)):
        out = os.path.join(here, folder, "image")
        os.makedirs(out, exist_ok=True)
        for name, make in table.items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(MASK + make())
