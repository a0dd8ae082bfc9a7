#!/usr/bin/env python3
"""Remakes the crafted hostile files of this folder: one per known way of
attacking a reader of these formats. Run from anywhere:

    python3 tests/data/crashers/make_crashers.py

Files found by the fuzz targets live beside them and are not made here.
"""

import base64
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(relative, data):
    path = os.path.join(HERE, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# PNG -----------------------------------------------------------------------

# A real damaged file: one flipped bit makes its text chunk claim 553648164
# bytes in a 143-byte stream.
TEXT_CHUNK_PAST_END = (
    "iVBORw0KGgoAAAANSUhEUgAAAOgAAADoCAAAAADAwvekIQAAJHRFWHRTb2Z0d2FyZQBRrdKvsbjfl4t0"
    "cDovL3FyJHN3dGNoLmNvbS9nj329AEAEoElEQVR4AX80wIAG/uMADAajUB466tFRj456dNSjox4d9eio"
    "R0c9OurRUY+OenTEexQAxRSuuNJcHSs="
)


def make_png():
    write("png/text-chunk-past-end.png", base64.b64decode(TEXT_CHUNK_PAST_END))


# BMP -----------------------------------------------------------------------


def make_bmp():
    # 65536 x 32768 pixels (2^31) at 32 bits, with 16 bytes of pixel data.
    width, height = 65536, 32768
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, 0, 2835, 2835, 0, 0)
    pixels = b"\xff" * 16
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    write("bmp/two-giga-pixels.bmp", header + info + pixels)


# GIF -----------------------------------------------------------------------


def gif_with_code_size(code_size):
    """A 4 x 4 picture whose LZW data are sound for a minimum code size of 2."""
    screen = b"GIF89a" + struct.pack("<HHBBB", 4, 4, 0x80, 0, 0)  # 2-entry global table
    table = b"\x00\x00\x00\xff\xff\xff"
    descriptor = b"\x2c" + struct.pack("<HHHHB", 0, 0, 4, 4, 0)
    # 3-bit codes: a clear code before every two pixels keeps the width from growing.
    clear, end = 4, 5
    codes = []
    for pixel in range(0, 16, 2):
        codes += [clear, pixel % 2, pixel % 2]
    codes.append(end)
    bits = sum(code << (3 * i) for i, code in enumerate(codes))
    lzw = bits.to_bytes((3 * len(codes) + 7) // 8, "little")
    data = bytes([code_size, len(lzw)]) + lzw + b"\x00"
    return screen + table + descriptor + data + b"\x3b"


def make_gif():
    # Minimum code sizes outside 2..8 make the clear code fall past the code table
    # (12) or leave no room for any colour (0).
    write("gif/code-size-0.gif", gif_with_code_size(0))
    write("gif/code-size-12.gif", gif_with_code_size(12))


# TIFF ----------------------------------------------------------------------


def make_tiff():
    # 4 x 4 grey in two strips: the first starts past the end of the file, the
    # second's offset plus byte count wraps around 32 bits.
    entries = []

    def tag(number, kind, count, value):
        entries.append(struct.pack("<HHII", number, kind, count, value))

    short, long_ = 3, 4
    ifd_offset = 8
    ifd_count = 9
    arrays = ifd_offset + 2 + 12 * ifd_count + 4
    tag(256, short, 1, 4)  # width
    tag(257, short, 1, 4)  # height
    tag(258, short, 1, 8)  # bits per sample
    tag(259, short, 1, 1)  # no compression
    tag(262, short, 1, 1)  # black is zero
    tag(273, long_, 2, arrays)  # strip offsets
    tag(277, short, 1, 1)  # samples per pixel
    tag(278, short, 1, 2)  # rows per strip
    tag(279, long_, 2, arrays + 8)  # strip byte counts
    ifd = struct.pack("<H", ifd_count) + b"".join(entries) + struct.pack("<I", 0)
    offsets = struct.pack("<II", 0x7FFFFFF0, 0xFFFFFFF8)
    counts = struct.pack("<II", 8, 0x10)
    write("tiff/strips-outside.tif", b"II*\x00" + struct.pack("<I", ifd_offset) + ifd + offsets + counts)


# Icons and cursors ---------------------------------------------------------


def dib_block(width, height_field, bits=32):
    """A bitmap block whose header height field is given raw (it counts both halves)."""
    header = struct.pack("<IiIHHIIiiII", 40, width, height_field & 0xFFFFFFFF, 1, bits, 0, 0, 0, 0, 0, 0)
    pixels = b"\x40\x80\xc0\xff" * (width * width)
    mask = b"\x00\x00\x00\x00" * width
    return header + pixels + mask


def icon_stream(blocks, kind=1, sizes=None, hotspot=(0, 0)):
    out = struct.pack("<HHH", 0, kind, len(blocks))
    offset = 6 + 16 * len(blocks)
    for i, block in enumerate(blocks):
        side = sizes[i] if sizes else 2
        planes, bits = hotspot if kind == 2 else (1, 32)
        out += struct.pack("<BBBBHHII", side, side, 0, 0, planes, bits, len(block), offset)
        offset += len(block)
    return out + b"".join(blocks)


def make_icons():
    write("ico/height-zero.ico", icon_stream([dib_block(16, 0)], sizes=[16]))
    write("ico/height-int32-min.ico", icon_stream([dib_block(16, -0x80000000)], sizes=[16]))


# Animated cursors ----------------------------------------------------------


def riff_chunk(kind, data, length=None):
    size = len(data) if length is None else length
    return kind + struct.pack("<I", size) + data + (b"\x00" if len(data) % 2 else b"")


def anih(frames, steps, rate=6, flags=1):
    return struct.pack("<9I", 36, frames, steps, 0, 0, 0, 0, rate, flags)


def ani_file(chunks):
    body = b"ACON" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def frames_list(count):
    cursor = icon_stream([dib_block(2, 4)], kind=2, hotspot=(1, 1))
    return riff_chunk(b"LIST", b"fram" + b"".join(riff_chunk(b"icon", cursor) for _ in range(count)))


def make_anis():
    # The 2007 attacks gave "anih" a length other than its 36 bytes to overrun the
    # reader's fixed copy of it: here 88 bytes, the sound header followed by filler.
    long_header = anih(1, 1) + b"A" * 52
    write("ani/anih-long.ani", ani_file([riff_chunk(b"anih", long_header), frames_list(1)]))
    # Too short to hold the fields a reader needs.
    write("ani/anih-short.ani", ani_file([riff_chunk(b"anih", anih(1, 1)[:20]), frames_list(1)]))
    # A sequence whose second step names frame 5 of a file with 2 frames.
    seq = riff_chunk(b"seq ", struct.pack("<3I", 0, 5, 1))
    write("ani/step-beyond-frames.ani", ani_file([riff_chunk(b"anih", anih(2, 3)), seq, frames_list(2)]))


# Executables ---------------------------------------------------------------


def make_pe():
    size = 0x400
    image = bytearray(size)
    image[0:2] = b"MZ"
    struct.pack_into("<H", image, 0x18, 0x40)  # new-style executable
    pe = 0x80
    struct.pack_into("<I", image, 0x3C, pe)
    image[pe : pe + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", image, pe + 4, 0x14C, 1, 0, 0, 0, 0xE0, 0x102)
    struct.pack_into("<H", image, pe + 24, 0x10B)
    # The resource section sits at the very top of the 32-bit address space, so
    # that every offset added to it wraps.
    root_rva, raw = 0xFFFFF000, 0x200
    struct.pack_into("<II", image, pe + 136, root_rva, 0x200)
    section = pe + 24 + 0xE0
    image[section : section + 8] = b".rsrc\0\0\0"
    struct.pack_into("<IIII", image, section + 8, 0x1000, root_rva, 0x200, raw)

    def directory(at, ids):
        struct.pack_into("<IIHHHH", image, at, 0, 0, 0, 0, 0, len(ids))
        for i, (ident, offset) in enumerate(ids):
            struct.pack_into("<II", image, at + 16 + 8 * i, ident, offset)

    subdir = 0x80000000
    directory(raw, [(3, subdir | 0x7FFFFFF0), (12, subdir | 0x30), (14, subdir | 0x60)])
    # Cursor groups: a data entry whose address plus size wraps.
    directory(raw + 0x30, [(1, subdir | 0x48)])
    directory(raw + 0x48, [(0x409, 0x90)])
    struct.pack_into("<IIII", image, raw + 0x90, 0xFFFFFFF0, 0x20, 0, 0)
    # Icon groups: a language directory past the end of the address space.
    directory(raw + 0x60, [(1, subdir | 0x7FFFFFF8)])
    write("pe/resource-offsets-overflow.exe", bytes(image))


def png_block(side):
    """A side x side opaque PNG of one colour: a few hundred bytes for any side."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = (b"\x00" + b"\x30\x80\xc0\xff" * side) * side
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def shared_group_pe(groups, members, entries, member_id, block):
    """Icon groups 1..groups all lead to one record of `members` entries naming
    member_id; icons 1..entries all lead to one image block."""
    rsrc = bytearray()

    def directory(ids):
        rsrc.extend(struct.pack("<IIHHHH", 0, 0, 0, 0, 0, len(ids)))
        for ident, offset in ids:
            rsrc.extend(struct.pack("<II", ident, offset))

    subdir, rva = 0x80000000, 0x1000
    icon_type = 32
    group_type = icon_type + 16 + 8 * entries
    icon_language = group_type + 16 + 8 * groups
    group_language = icon_language + 24
    icon_data = group_language + 24
    group = icon_data + 32
    group_size = 6 + 14 * members
    image = group + group_size
    directory([(3, subdir | icon_type), (14, subdir | group_type)])
    directory([(i, subdir | icon_language) for i in range(1, entries + 1)])
    directory([(i, subdir | group_language) for i in range(1, groups + 1)])
    directory([(0x409, icon_data)])
    directory([(0x409, icon_data + 16)])
    rsrc.extend(struct.pack("<IIII", rva + image, len(block), 0, 0))
    rsrc.extend(struct.pack("<IIII", rva + group, group_size, 0, 0))
    rsrc.extend(struct.pack("<HHH", 0, 1, members))
    rsrc.extend(struct.pack("<BBBBHHIH", 0, 0, 0, 0, 1, 32, len(block), member_id) * members)
    rsrc.extend(block)

    headers = 0x200
    image_file = bytearray(headers)
    image_file[0:2] = b"MZ"
    struct.pack_into("<H", image_file, 0x18, 0x40)
    pe = 0x80
    struct.pack_into("<I", image_file, 0x3C, pe)
    image_file[pe : pe + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", image_file, pe + 4, 0x14C, 1, 0, 0, 0, 0xE0, 0x102)
    struct.pack_into("<H", image_file, pe + 24, 0x10B)
    struct.pack_into("<II", image_file, pe + 136, rva, len(rsrc))
    section = pe + 24 + 0xE0
    image_file[section : section + 8] = b".rsrc\0\0\0"
    struct.pack_into("<IIII", image_file, section + 8, len(rsrc), rva, len(rsrc), headers)
    return bytes(image_file) + bytes(rsrc)


def make_library_pe():
    # 100 groups share one record of 500 members naming none of 16 icons: 50,000
    # lookups from a 10 KB file.
    write("pe/groups-share-one-record.exe", shared_group_pe(100, 500, 16, 17, dib_block(2, 4)))
    # One group names one 256 x 256 PNG 100 times: 25 MB of pixels from 2 KB.
    write("pe/one-image-named-often.exe", shared_group_pe(1, 100, 1, 1, png_block(256)))


def make_named_often():
    # One 1024 x 1024 PNG (4 KB) named by as many 16 x 16 entries as keeping them raw allows
    # (8 MB plus 16 bytes a file byte): 39 KB that cost seconds when each entry inflated 4 MB.
    block = png_block(1024)
    count = 1
    while (count + 1) * len(block) <= 8 * 2**20 + 16 * (6 + 16 * (count + 1) + len(block)):
        count += 1
    stream = struct.pack("<HHH", 0, 1, count)
    for _ in range(count):
        stream += struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(block), 6 + 16 * count)
    stream += block
    write("ico/png-1024-named-often.ico", stream)
    # The same stream as the one frame of an animated cursor.
    frames = riff_chunk(b"LIST", b"fram" + riff_chunk(b"icon", stream))
    write("ani/png-1024-named-often.ani", ani_file([riff_chunk(b"anih", anih(1, 1)), frames]))
    # An icon group naming that PNG as often as fits in 64 KB (over 4,000 times).
    members = (2**16 - 0x200 - 0x100 - len(block)) // 14
    write("pe/png-1024-named-often.exe", shared_group_pe(1, members, 1, 1, block))


# JPEG ----------------------------------------------------------------------


def jpeg_segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def jpeg_frame(sof, side, components=3):
    """SOI, one quantisation table and a frame header of side x side pixels whose
    components are each sampled in full."""
    dqt = jpeg_segment(0xDB, b"\x00" + bytes([1] * 64))
    frame = struct.pack(">BHHB", 8, side, side, components)
    for c in range(components):
        frame += bytes([c + 1, 0x11, 0])
    return b"\xff\xd8" + dqt + jpeg_segment(sof, frame)


def jpeg_dc_scan(components=3):
    """A progressive first scan of every component's DC values."""
    payload = bytes([components])
    for c in range(components):
        payload += bytes([c + 1, 0x00])
    return jpeg_segment(0xDA, payload + b"\x00\x00\x00")


def make_jpeg():
    # 16384 x 16384 pixels, progressive and arithmetic-coded, in a few hundred bytes: libjpeg
    # holds every coefficient of a file of several scans (1.5 GB) however small it decodes.
    write(
        "jpeg/arithmetic-progressive-16384.jpg",
        jpeg_frame(0xCA, 16384) + jpeg_dc_scan() + b"\x00" * 64 + b"\xff\xd9",
    )
    # 5792 x 5792 pixels of three components, progressive and Huffman-coded, in 64 KB: its
    # one-bit code for a DC difference of 0 codes one component's blocks (a bit each), not three.
    head = jpeg_frame(0xC2, 5792)
    head += jpeg_segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    head += jpeg_dc_scan()
    write("jpeg/huffman-progressive-5792.jpg", head + b"\x00" * (65536 - len(head) - 2) + b"\xff\xd9")


# WebP ----------------------------------------------------------------------


def vp8l_flat(width, height):
    """A lossless stream of one colour: each of its five prefix codes holds one symbol, which
    takes no bits, so the stream's size does not grow with the picture's."""
    bits = []

    def put(value, count):
        bits.extend((value >> i) & 1 for i in range(count))

    put(0x2F, 8)
    put(width - 1, 14)
    put(height - 1, 14)
    put(0, 1)  # no alpha
    put(0, 3)  # version
    put(0, 1)  # no transform
    put(0, 1)  # no colour cache
    put(0, 1)  # no meta prefix codes
    for _ in range(5):
        put(0b0001, 4)  # simple code, one symbol: 0
    bits.extend([0] * (-len(bits) % 8))
    return bytes(sum(bits[i + k] << k for k in range(8)) for i in range(0, len(bits), 8))


def make_webp():
    # 38 bytes for 16383 x 16383 pixels: libwebp holds a lossless picture whole (1 GB).
    stream = vp8l_flat(16383, 16383) + b"\x00" * 10
    chunk = b"VP8L" + struct.pack("<I", len(stream)) + stream
    write("webp/lossless-flat-16383.webp", b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk)
    # The same as a bare lossless stream, 16384 x 16384 pixels in 14 bytes.
    write("webp/bare-lossless-flat-16384.webp", vp8l_flat(16384, 16384) + b"\x00" * 6)


if __name__ == "__main__":
    make_png()
    make_bmp()
    make_gif()
    make_tiff()
    make_icons()
    make_anis()
    make_pe()
    make_library_pe()
    make_named_often()
    make_jpeg()
    make_webp()
