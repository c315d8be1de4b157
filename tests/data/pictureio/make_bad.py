#!/usr/bin/env python3
# Writes the small damaged BMP and JPEG files of bad/ (run from this folder).
import struct, os

def bmp(w, h, bits, pixels, palette=b'', comp=0, off=None, info_size=40, planes=1, clr_used=0, extra=b''):
    info = struct.pack('<IiiHHIIiiII', info_size, w, h, planes, bits, comp, len(pixels), 0, 0, clr_used, 0)
    info = info + b'\0' * (info_size - 40) if info_size >= 40 else info[:info_size]
    if off is None:
        off = 14 + len(info) + len(extra) + len(palette)
    body = info + extra + palette + pixels
    return b'BM' + struct.pack('<IHHI', 14 + len(body), 0, 0, off) + body

def segment(marker, body):
    return b'\xff' + bytes((marker,)) + struct.pack('>H', 2 + len(body)) + body

def jpeg(quant_id=0, dc_table=0, after_scan=b''):
    """A baseline grey JPEG of 16 x 16 pixels, all four blocks flat: one code of one bit for DC
    difference 0 and for end of block. The header is sound whatever the arguments; they damage what the
    decoder meets only once it starts drawing."""
    dqt = segment(0xDB, bytes((quant_id,)) + bytes([1] * 64))
    sof = segment(0xC0, struct.pack('>BHHB', 8, 16, 16, 1) + bytes((1, 0x11, 0)))
    one_code = bytes([1] + [0] * 15)
    dht = segment(0xC4, b'\x00' + one_code + b'\x00') + segment(0xC4, b'\x10' + one_code + b'\x00')
    sos = segment(0xDA, bytes((1, 1, dc_table << 4, 0, 63, 0)))
    return b'\xff\xd8' + dqt + sof + dht + sos + b'\x00' + after_scan + b'\xff\xd9'

grey4 = b''.join(bytes((i, i, i, 0)) for i in (0, 85, 170, 255))
good8 = bmp(8, 8, 8, bytes(range(64)), palette=grey4 * 64)
files = {
    'truncated-file-header.bmp': good8[:10],
    'truncated-info-header.bmp': good8[:30],
    'offset-past-end.bmp': bmp(8, 8, 8, bytes(64), palette=grey4 * 64, off=5000),
    'offset-inside-header.bmp': bmp(8, 8, 24, bytes(8 * 24), off=20),
    'pixels-short.bmp': bmp(8, 8, 24, bytes(8 * 24 - 1)),
    'width-overflows-row.bmp': bmp(0x7FFFFFFF, 8, 32, bytes(64)),
    'huge-height.bmp': bmp(8, 0x7FFFFFFF, 1, bytes(64), palette=grey4[:8]),
    'height-int-min.bmp': bmp(8, -0x80000000, 24, bytes(192)),
    'zero-width.bmp': bmp(0, 8, 24, bytes(64)),
    'negative-width.bmp': bmp(-8, 8, 24, bytes(192)),
    'bad-planes.bmp': bmp(8, 8, 24, bytes(192), planes=3),
    'bad-bit-count.bmp': bmp(8, 8, 7, bytes(192)),
    'bad-info-size.bmp': bmp(8, 8, 24, bytes(192), info_size=44),
    'palette-past-file.bmp': bmp(8, 8, 8, b'', clr_used=256)[:14 + 40 + 100],
    'rle8-run-past-row.bmp': bmp(8, 8, 8, bytes((9, 1, 0, 1)), palette=grey4, comp=1),
    'rle8-absolute-past-row.bmp': bmp(8, 8, 8, bytes((0, 12)) + bytes(12) + bytes((0, 1)), palette=grey4, comp=1),
    'rle8-absolute-past-data.bmp': bmp(8, 8, 8, bytes((0, 200, 1, 2)), palette=grey4, comp=1),
    'rle8-delta-past-picture.bmp': bmp(8, 8, 8, bytes((0, 2, 0, 9, 1, 1)), palette=grey4, comp=1),
    'rle4-run-past-row.bmp': bmp(8, 8, 4, bytes((9, 0x12, 0, 1)), palette=grey4, comp=2),
    'rle-top-down.bmp': bmp(8, -8, 8, bytes((8, 1, 0, 1)), palette=grey4, comp=1),
    'rle8-with-24-bits.bmp': bmp(8, 8, 24, bytes((8, 1, 0, 1)), comp=1),
    'bitfields-zero-mask.bmp': bmp(8, 8, 16, bytes(128), comp=3, extra=struct.pack('<III', 0xF800, 0, 0x1F)),
    'bitfields-overlap.bmp': bmp(8, 8, 16, bytes(128), comp=3, extra=struct.pack('<III', 0xF800, 0xFFE0, 0x1F)),
    'bitfields-split-mask.bmp': bmp(8, 8, 32, bytes(256), comp=3, extra=struct.pack('<III', 0xF0F000, 0xF00, 0xFF)),
    'bitfields-masks-past-file.bmp': bmp(8, 8, 16, b'', comp=3)[:14 + 40 + 4],
    'png-compression.bmp': bmp(8, 8, 24, bytes(192), comp=5),
    'text.jpg': b'This is not a picture at all.\n',
    'jpeg-soi-only.jpg': b'\xff\xd8\xff',
    # Sound headers, damage met while drawing.
    'jpeg-decode-undefined-quant-table.jpg': jpeg(quant_id=1),
    'jpeg-decode-undefined-huffman-table.jpg': jpeg(dc_table=2),
    'jpeg-decode-bogus-table-after-scan.jpg': jpeg(after_scan=segment(0xC4, b'\x00' + bytes([255] * 16))),
}
os.makedirs('bad', exist_ok=True)
for name, data in files.items():
    with open(os.path.join('bad', name), 'wb') as f:
        f.write(data)
