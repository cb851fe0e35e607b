#!/usr/bin/env python3
# Writes the golden attachment archives beside this script, from the byte layout alone (an
# independent writer of the format the tests compare the library with).
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def header(version=3, files=0, total=0):
    out = b"KMQZ" + struct.pack(">H", version)
    if version == 3:
        out += struct.pack(">II", files & 0xFFFFFFFF, total & 0xFFFFFFFF)
    return out


def name(text):
    raw = text.encode()
    return struct.pack(">H", len(raw)) + raw


def plain(data):
    return struct.pack(">II", 0, len(data)) + data


def zlib_crc(data, crc=None, uncompressed=None):
    packed = zlib.compress(data)
    crc = zlib.crc32(data) if crc is None else crc
    size = len(data) if uncompressed is None else uncompressed
    return struct.pack(">IIII", 1, crc, len(packed), size) + packed


def zlib_plain(data, uncompressed=None):
    packed = zlib.compress(data)
    size = len(data) if uncompressed is None else uncompressed
    return struct.pack(">III", 2, len(packed), size) + packed


TEXT = b"Quarterly figures of the northern region.\n" * 40

CASES = {
    "empty.kmqz": header(),
    "zero-type1.kmqz": header() + name("zero") + zlib_crc(b""),
    "zero-type2.kmqz": header() + name("zero") + zlib_plain(b""),
    "plain.kmqz": header() + name("hello.txt") + plain(b"hello\n"),
    "deflated.kmqz": header(1, len(TEXT)) + name("figures.txt") + zlib_plain(TEXT),
    "version2.kmqz": header(version=2) + name("v2.txt") + plain(b"second\n"),
    "bad-magic.kmqz": b"KMQY" + header()[4:] + name("x") + plain(b"x"),
    "type3.kmqz": header() + name("t3") + struct.pack(">II", 3, 0),
    "crc-mismatch.kmqz": header() + name("crc.txt") + zlib_crc(TEXT, crc=zlib.crc32(TEXT) ^ 1),
    "dot-dot.kmqz": header() + name("../x") + plain(b"escaped?\n"),
    "overlong.kmqz": header() + name("long.txt") + zlib_plain(TEXT, uncompressed=3),
}

for file_name, data in CASES.items():
    with open(os.path.join(HERE, file_name), "wb") as f:
        f.write(data)
