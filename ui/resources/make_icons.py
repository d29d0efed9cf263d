#!/usr/bin/env python3
"""Draws the control libraries' icons: one .ico per resource number (16x16 and 32x32, 32-bit
with alpha), and an overview sheet for a person to look at. The resource library's icons (the
numbers the controls' parts name) go to library/, the control libraries' own resources (the
toolbox bitmap 102, the help icon 201 and the print icon 202) to control/.

Every picture is a few plain shapes on a 32-unit grid, drawn with 4x4 supersampling, so the
small size stays legible. Run it from anywhere; it writes next to itself:
    python3 ui/resources/make_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
LIBRARY = os.path.join(HERE, "library")
CONTROL = os.path.join(HERE, "control")
# The control libraries' own icons; every other number is the resource library's.
CONTROL_ICONS = (201, 202)

GREEN = (46, 158, 79)
RED = (214, 58, 49)
ORANGE = (240, 154, 30)
YELLOW = (242, 200, 31)
BLUE = (47, 111, 200)
LIGHTBLUE = (120, 170, 230)
GREY = (128, 128, 128)
LIGHTGREY = (200, 200, 200)
DARK = (51, 51, 51)
WHITE = (255, 255, 255)
BROWN = (150, 100, 50)


# --- shapes: each answers whether a point (in 32-unit coordinates) is inside
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ring(cx, cy, r, w, start=0.0, end=360.0):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not (r - w / 2 <= d <= r + w / 2):
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return start <= a <= end if start <= end else (a >= start or a <= end)
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def line(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= w / 2
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


# --- parts of pictures (lists of (shape, colour))
def badge(colour):
    return [(circle(16, 16, 14.5), colour)]


def mark_x(colour=WHITE):
    return [(line(10, 10, 22, 22, 4), colour), (line(22, 10, 10, 22, 4), colour)]


def mark_check(colour=WHITE):
    return [(line(8, 17, 14, 23, 4), colour), (line(14, 23, 24, 10, 4), colour)]


def mark_exclamation(colour=WHITE, top=7):
    return [(rect(14, top, 18, 19), colour), (circle(16, 24, 2.3), colour)]


def mark_question(colour=WHITE):
    return [(ring(16, 12, 5, 3.5, 300, 200), colour), (rect(14.3, 15, 17.7, 19.5), colour), (circle(16, 24, 2.3), colour)]


def mark_info(colour=WHITE):
    return [(circle(16, 9, 2.5), colour), (rect(14, 13, 18, 25), colour)]


def device(x=4, y=3, w=20, h=26):
    # The gas detector: a housing with a round sensor window and a small display.
    return [(rect(x, y, x + w, y + h), DARK), (rect(x + 2, y + 2, x + w - 2, y + h - 2), LIGHTGREY),
            (rect(x + 4, y + 4, x + w - 4, y + 10), GREEN), (circle(x + w / 2, y + h - 7, 4), DARK)]


def cylinder(x=10, y=6, w=18, h=22, colour=BLUE):
    # A stack of data: a drum with a lighter lid.
    ry = w / 5
    return [(rect(x, y + ry, x + w, y + h - ry), colour), (ellipse(x + w / 2, y + h - ry, w / 2, ry), colour),
            (ellipse(x + w / 2, y + ry, w / 2, ry), colour), (ellipse(x + w / 2, y + ry, w / 2 - 1.5, ry - 1.2),
                                                              LIGHTBLUE)]


def lock(x=16, y=16):
    return [(ring(x + 6, y + 5, 4, 2.5, 0, 180), DARK), (rect(x, y + 5, x + 12, y + 15), YELLOW),
            (rect(x + 5, y + 8, x + 7, y + 12), DARK)]


def plug_halves(gap, colour):
    left = [(rect(2, 11, 13 - gap, 21), colour), (rect(13 - gap, 13, 16 - gap, 15), colour),
            (rect(13 - gap, 17, 16 - gap, 19), colour)]
    right = [(rect(16 + gap, 11, 30, 21), colour)]
    return left + right


def arrow(x0, y0, x1, y1, colour, w=3):
    angle = math.atan2(y1 - y0, x1 - x0)
    head = [(x1, y1),
            (x1 - 7 * math.cos(angle) + 5 * math.sin(angle), y1 - 7 * math.sin(angle) - 5 * math.cos(angle)),
            (x1 - 7 * math.cos(angle) - 5 * math.sin(angle), y1 - 7 * math.sin(angle) + 5 * math.cos(angle))]
    shaft_end = (x1 - 5 * math.cos(angle), y1 - 5 * math.sin(angle))
    return [(line(x0, y0, shaft_end[0], shaft_end[1], w), colour), (polygon(head), colour)]


def page(x=7, y=3):
    return [(polygon([(x, y), (x + 13, y), (x + 19, y + 6), (x + 19, y + 26), (x, y + 26)]), DARK),
            (polygon([(x + 1.5, y + 1.5), (x + 12.5, y + 1.5), (x + 17.5, y + 6.5), (x + 17.5, y + 24.5),
                      (x + 1.5, y + 24.5)]), WHITE),
            (rect(x + 4, y + 10, x + 15, y + 11.5), GREY), (rect(x + 4, y + 15, x + 15, y + 16.5), GREY),
            (rect(x + 4, y + 20, x + 12, y + 21.5), GREY)]


def pencil(colour=ORANGE):
    return [(polygon([(6, 22), (21, 7), (25, 11), (10, 26)]), colour), (polygon([(6, 22), (10, 26), (4, 28)]), DARK),
            (polygon([(21, 7), (23, 5), (27, 9), (25, 11)]), RED)]


ICONS = {
    1: plug_halves(3, DARK) + [(line(13, 4, 18, 14, 3), RED), (line(18, 14, 13, 18, 3), RED),
                               (line(13, 18, 18, 28, 3), RED)],  # disturbed
    2: plug_halves(4, GREY),  # disconnected
    3: plug_halves(4, DARK) + arrow(12, 27, 4, 27, ORANGE) + arrow(20, 27, 28, 27, ORANGE),  # disconnecting
    4: plug_halves(4, DARK) + arrow(3, 27, 11, 27, BLUE) + arrow(29, 27, 21, 27, BLUE),  # connecting
    5: plug_halves(0, GREEN),  # connected
    6: cylinder(7, 4),  # data set
    7: cylinder(4, 2) + lock(),  # data set locked
    8: device(6, 3),  # device
    9: device(2, 2) + lock(),  # device locked
    10: device(2, 3) + arrow(27, 28, 27, 6, BLUE),  # read from the device
    11: badge(BLUE) + [(line(10, 22, 19, 13, 4), WHITE), (ring(21, 11, 4.5, 3, 315, 135), WHITE)],  # maintenance
    12: badge(RED) + mark_x(),  # failure
    13: [(polygon([(16, 2), (30, 28), (2, 28)]), ORANGE), (rect(9, 17, 23, 20), WHITE)],  # functional check
    14: device(2, 3) + arrow(27, 6, 27, 28, BLUE),  # written to the device
    15: [(polygon([(19, 2), (7, 18), (15, 18), (12, 30), (25, 13), (17, 13)]), YELLOW),
         (ring(16, 16, 14, 1.5), DARK)],  # direct mode
    16: [(ring(16, 16, 10, 4, 30, 300), GREEN)] + arrow(22, 4, 26, 11, GREEN),  # refreshing
    17: badge(BLUE) + mark_info(),  # information
    18: [(polygon([(16, 2), (30, 28), (2, 28)]), YELLOW)] + mark_exclamation(DARK, 10),  # warning
    19: [(ring(16, 16, 9, 6), GREY)] + [(line(16 + 10 * math.cos(a), 16 + 10 * math.sin(a),
                                              16 + 14 * math.cos(a), 16 + 14 * math.sin(a), 5), GREY)
                                        for a in [i * math.pi / 4 for i in range(8)]],  # settings
    20: [(rect(4, 4, 12, 10), BLUE), (rect(7, 10, 9, 26), DARK), (rect(9, 15, 17, 17), DARK),
         (rect(9, 24, 17, 26), DARK), (rect(17, 12, 27, 19), GREEN), (rect(17, 21, 27, 28), GREEN)],  # tree
    21: [(ring(13, 13, 8, 4), DARK), (line(19, 19, 28, 28, 5), DARK)],  # search
    22: [(rect(3, 7, 13, 11), ORANGE), (rect(3, 10, 29, 27), ORANGE), (rect(3, 13, 29, 14), BROWN)],  # folder
    23: [(rect(3, 7, 13, 11), BROWN), (rect(3, 10, 25, 27), BROWN),
         (polygon([(7, 15), (31, 15), (26, 27), (3, 27)]), ORANGE)],  # open folder
    24: [(polygon([(16 + 14 * math.cos(math.radians(-90 + 36 * i)) * (1 if i % 2 == 0 else 0.45),
                    17 + 14 * math.sin(math.radians(-90 + 36 * i)) * (1 if i % 2 == 0 else 0.45))
                   for i in range(10)]), YELLOW)],  # favourite
    25: [(circle(16, 16, 14), DARK), (circle(16, 16, 12), WHITE), (line(16, 16, 16, 7, 3), DARK),
         (line(16, 16, 23, 19, 3), DARK)],  # time
    26: [(ring(10, 16, 6, 4), YELLOW), (rect(15, 14.5, 29, 17.5), YELLOW), (rect(23, 17, 25, 22), YELLOW),
         (rect(27, 17, 29, 21), YELLOW)],  # key
    27: [(polygon([(2, 16), (9, 9), (16, 7), (23, 9), (30, 16), (23, 23), (16, 25), (9, 23)]), DARK),
         (circle(16, 16, 6.5), WHITE), (circle(16, 16, 3.5), BLUE)],  # view
    28: [(polygon([(8, 22), (8, 13), (12, 6), (20, 6), (24, 13), (24, 22), (27, 25), (5, 25)]), YELLOW),
         (circle(16, 27, 3), DARK)],  # notice
    29: badge(GREY) + mark_question(),  # not available
    30: badge(RED) + mark_exclamation(),  # invalid
    31: pencil(),  # modified
    32: [(rect(5, 5, 27, 27), DARK), (rect(7, 7, 25, 25), WHITE), (rect(10, 15, 22, 17), DARK),
         (rect(15, 10, 17, 22), DARK)],  # expand
    33: [(rect(5, 5, 27, 27), DARK), (rect(7, 7, 25, 25), WHITE), (rect(10, 15, 22, 17), DARK)],  # collapse
    34: [(circle(16, 16, 4), LIGHTGREY)],  # no state
    35: [(polygon([(16, 2), (30, 16), (16, 30), (2, 16)]), YELLOW), (rect(14, 8, 18, 19), DARK),
         (circle(16, 23, 2.3), DARK)],  # the device works outside its rated conditions
    36: badge(GREEN) + mark_check(),  # OK
    37: [(ring(10, 11, 5, 3, 0, 180), DARK), (rect(7.5, 11, 10.5, 15), DARK), (rect(10, 15, 26, 29), YELLOW),
         (rect(17, 19, 19, 25), DARK)],  # unlocked
    38: badge(BLUE) + [(rect(10, 9, 14, 23), WHITE), (rect(18, 9, 22, 23), WHITE)],  # stand by
    39: device(1, 2, 16, 24) + cylinder(16, 8, 14, 20),  # device and data set
    40: device(1, 2, 16, 24) + cylinder(15, 2, 14, 18) + lock(18, 16),  # device and data set locked
    41: [(rect(5, 10, 27, 13), ORANGE), (rect(5, 19, 27, 22), ORANGE), (line(21, 4, 11, 28, 3.5), ORANGE)],  # differs
    42: [(ring(16, 16, 12, 4), GREY), (line(8, 8, 24, 24, 4), GREY)],  # diagnosis off
    43: badge(BLUE) + mark_question(),  # help
    44: arrow(4, 11, 28, 11, BLUE) + arrow(28, 21, 4, 21, BLUE),  # communicating
    45: page(),  # plain entry
    201: badge(BLUE) + mark_question(),  # help
    202: [(rect(9, 3, 23, 12), WHITE), (rect(9, 3, 23, 4), DARK), (rect(3, 11, 29, 24), DARK),
          (rect(5, 13, 27, 22), GREY), (rect(9, 19, 23, 29), WHITE), (rect(11, 22, 21, 23), DARK),
          (rect(11, 25, 19, 26), DARK), (circle(25, 15, 1.5), GREEN)],  # print
}
TOOLBOX_BITMAP = 102


def render(shapes, size, supersample=4, height=None, grid=32):
    """RGBA rows, top row first: `size` pixels wide (and `height` high, else square), the width
    spanning `grid` units of the shapes' coordinates."""
    height = height or size
    n = size * supersample
    scale = float(grid) / n
    rows = []
    for py in range(height):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(supersample):
                for sx in range(supersample):
                    x = (px * supersample + sx + 0.5) * scale
                    y = (py * supersample + sy + 0.5) * scale
                    colour = None
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            count = supersample * supersample
            row.append((round(r / a) if a else 0, round(g / a) if a else 0, round(b / a) if a else 0,
                        round(255 * a / count)))
        rows.append(row)
    return rows


def dib(rows, with_mask):
    size, width = len(rows), len(rows[0])
    header = struct.pack("<IiiHHIIiiII", 40, width, size * 2 if with_mask else size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask = b""
    if with_mask:
        stride = ((size + 31) // 32) * 4
        mask = b"\0" * (stride * size)
    return header + pixels + mask


def write_ico(path, images):
    entries = b""
    data = b""
    offset = 6 + 16 * len(images)
    for rows in images:
        blob = dib(rows, True)
        size = len(rows)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        data += blob
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + entries + data)


def write_bmp(path, rows, bits=32):
    """A bitmap file; 24 bits per pixel drop the alpha, as the DTM's branding pictures are kept."""
    blob = dib(rows, False)
    if bits == 24:
        height, width = len(rows), len(rows[0])
        stride = (width * 3 + 3) // 4 * 4
        pixels = b"".join(b"".join(bytes((b, g, r)) for (r, g, b, _) in row).ljust(stride, b"\0")
                          for row in reversed(rows))
        blob = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(blob), 0, 0, 14 + 40) + blob)


def write_png(path, rows):
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def overview(pictures):
    """Every icon at both sizes on a white sheet, in resource order, eight to a row."""
    cell = 56
    columns = 8
    lines = (len(pictures) + columns - 1) // columns
    sheet = [[(255, 255, 255, 255)] * (columns * cell) for _ in range(lines * cell)]
    for index, (small, large) in enumerate(pictures):
        ox, oy = (index % columns) * cell + 4, (index // columns) * cell + 12
        for rows, dx in ((large, 0), (small, 36)):
            for y, row in enumerate(rows):
                for x, (r, g, b, a) in enumerate(row):
                    base = sheet[oy + y][ox + dx + x]
                    sheet[oy + y][ox + dx + x] = tuple(round((c * a + bc * (255 - a)) / 255)
                                                       for c, bc in zip((r, g, b), base[:3])) + (255,)
    return sheet


def main():
    os.makedirs(LIBRARY, exist_ok=True)
    os.makedirs(CONTROL, exist_ok=True)
    pictures = []
    for number, shapes in sorted(ICONS.items()):
        small, large = render(shapes, 16), render(shapes, 32)
        if number != 202:
            write_ico(os.path.join(LIBRARY, f"{number}.ico"), [small, large])
        if number in CONTROL_ICONS:
            write_ico(os.path.join(CONTROL, f"{number}.ico"), [small, large])
        pictures.append((small, large))
    write_bmp(os.path.join(CONTROL, f"{TOOLBOX_BITMAP}.bmp"), render(device(6, 3), 16))
    write_png(os.path.join(HERE, "icons-overview.png"), overview(pictures))


if __name__ == "__main__":
    main()
