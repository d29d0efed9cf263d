#!/usr/bin/env python3
"""Draws the branding pictures the DTM names in XML/DTMInfo.xml that are not drawn elsewhere: the
large picture of the Quillon detector that a view without parameters shows. It is drawn as the
control libraries' icons are (ui/resources/make_icons.py): plain shapes with supersampling, here
on a 90 by 120 unit grid at two pixels a unit. Run it from anywhere; it writes into XML/images,
where the DTM's branding data names it:
    python3 ui/resources/make_pictures.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "..", "XML", "images")
sys.path.insert(0, HERE)
import make_icons as icons  # noqa: E402
from make_icons import circle, ellipse, line, rect  # noqa: E402

WIDTH, HEIGHT, GRID = 180, 240, 90
NAVY = (28, 60, 140)
HOUSING = (47, 98, 190)
SCREEN = (160, 214, 150)
SEGMENT = (24, 90, 40)
STEEL = (95, 95, 100)


def rounded(x0, y0, x1, y1, r):
    """A rectangle with round corners."""
    corners = [circle(x0 + r, y0 + r, r), circle(x1 - r, y0 + r, r), circle(x0 + r, y1 - r, r),
               circle(x1 - r, y1 - r, r)]
    bars = [rect(x0 + r, y0, x1 - r, y1), rect(x0, y0 + r, x1, y1 - r)]
    return lambda x, y: any(inside(x, y) for inside in corners + bars)


def digit(x, y, segments, w=7, h=12, t=1.6):
    """A seven-segment digit at (x, y): segments named a to g as on a display."""
    places = {"a": (x, y, x + w, y + t), "b": (x + w - t, y, x + w, y + h / 2), "c": (x + w - t, y + h / 2, x + w, y + h),
              "d": (x, y + h - t, x + w, y + h), "e": (x, y + h / 2, x + t, y + h), "f": (x, y, x + t, y + h / 2),
              "g": (x, y + h / 2 - t / 2, x + w, y + h / 2 + t / 2)}
    return [(rect(*places[s]), SEGMENT) for s in segments]


def detector():
    shapes = []
    # The cable from above and its gland.
    shapes += [(rect(41, 0, 49, 8), STEEL), (rounded(37, 6, 53, 13, 2), icons.DARK)]
    # The housing with its darker rim and the maker's plate.
    shapes += [(rounded(10, 11, 80, 86, 8), NAVY), (rounded(12, 13, 78, 84, 7), HOUSING),
               (rect(30, 16, 60, 19), icons.LIGHTGREY)]
    # The display: "5.0" and the unit's bar.
    shapes += [(rounded(18, 23, 72, 47, 3), icons.DARK), (rounded(20, 25, 70, 45, 2), SCREEN)]
    shapes += digit(30, 29, "afgcd") + [(rect(39, 39.5, 41, 41), SEGMENT)] + digit(43, 29, "abcdef")
    shapes += [(rect(55, 36, 66, 38), SEGMENT), (rect(55, 40, 62, 41.5), SEGMENT)]
    # The lamps: power, warning, alarm; then the three keys.
    for x, colour in ((28, icons.GREEN), (45, icons.YELLOW), (62, icons.RED)):
        shapes += [(circle(x, 55, 3.6), icons.DARK), (circle(x, 55, 2.8), colour)]
    for x in (28, 45, 62):
        shapes += [(ellipse(x, 68, 7, 4.5), icons.DARK), (ellipse(x, 67.5, 6, 3.6), icons.LIGHTGREY)]
    # The sensor head below: a steel body with the gas inlet's grille.
    shapes += [(rect(30, 86, 60, 92), icons.DARK), (rounded(26, 91, 64, 116, 4), STEEL),
               (rounded(29, 94, 61, 113, 3), icons.GREY)]
    shapes += [(line(x, 97, x, 110, 2), icons.DARK) for x in range(33, 60, 5)]
    return shapes


# The image control shows the picture's top-left colour as the view's background, exactly that
# colour: what no shape covers is white, and the edges are blended with the views' face colour
# rather than with white, so that no light fringe stays around the detector in a view.
FACE = (212, 208, 200)


def flat(rows):
    """The picture without transparency: a bitmap keeps no alpha that the controls would use."""
    def pixel(r, g, b, a):
        if a == 0:
            return icons.WHITE + (255,)
        return tuple(round((c * a + f * (255 - a)) / 255) for c, f in zip((r, g, b), FACE)) + (255,)
    return [[pixel(*p) for p in row] for row in rows]


def main():
    rows = flat(icons.render(detector(), WIDTH, height=HEIGHT, grid=GRID))
    icons.write_bmp(os.path.join(IMAGES, "quillon-large.bmp"), rows, bits=24)


if __name__ == "__main__":
    main()
