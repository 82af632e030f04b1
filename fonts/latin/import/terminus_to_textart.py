#!/usr/bin/env python3
"""One-off import: Terminus Font BDF files to the text-art sources of the Latin fonts.

Not part of the build. The committed .txt files in fonts/latin/ are the source of truth;
this script records how their first version was made (see ../README.md for the steps).

Usage: terminus_to_textart.py TER-U12N.bdf TER-U16N.bdf TER-U24B.bdf OUTPUT_DIR
"""
import math
import sys


def load_bdf(path):
    """Returns (cell width, cell height, {code: rows of 0/1 lists, top row first})."""
    glyphs = {}
    width = height = x0 = y0 = 0
    code = None
    bbx = None
    bitmap = None
    for line in open(path, encoding="latin-1"):
        parts = line.split()
        if not parts:
            continue
        key = parts[0]
        if key == "FONTBOUNDINGBOX":
            width, height, x0, y0 = map(int, parts[1:5])
        elif key == "ENCODING":
            code = int(parts[1])
        elif key == "BBX":
            bbx = list(map(int, parts[1:5]))
        elif key == "BITMAP":
            bitmap = []
        elif key == "ENDCHAR":
            w, h, x, y = bbx
            rows = [[0] * width for _ in range(height)]
            top = (height + y0) - (h + y)
            for r, hexdigits in enumerate(bitmap):
                value = int(hexdigits, 16)
                bits = len(hexdigits) * 4
                for c in range(w):
                    if value >> (bits - 1 - c) & 1:
                        rows[top + r][x - x0 + c] = 1
            glyphs[code] = rows
            bitmap = None
        elif bitmap is not None:
            bitmap.append(key)
    return width, height, glyphs


def art(text):
    """Rows of 0/1 from a picture written with '#' and '.'."""
    return [[1 if ch == "#" else 0 for ch in line.strip()] for line in text.strip().splitlines()]


def blank(width, height):
    return [[0] * width for _ in range(height)]


def place(rows, width, height, top, left):
    out = blank(width, height)
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v:
                out[top + r][left + c] = 1
    return out


def from_hex_rows(values, width):
    return [[(v >> c) & 1 for c in range(width)] for v in values]


def remap(src, width, row_map, left):
    """Destination row d takes source row row_map[d] (None: blank; a tuple: those rows merged),
    moved `left` columns right."""
    out = blank(width, len(row_map))
    for d, s in enumerate(row_map):
        if s is None:
            continue
        for r in s if isinstance(s, tuple) else (s,):
            for c, v in enumerate(src[r]):
                if v:
                    out[d][c + left] = 1
    return out


def shift_down(src, rows):
    return [[0] * len(src[0]) for _ in range(rows)] + src[: len(src) - rows]


def ink_top(rows):
    return next(i for i, r in enumerate(rows) if any(r))


def vbar(width, height, col_from, col_to, row_from, row_to):
    out = blank(width, height)
    for r in range(row_from, row_to + 1):
        for c in range(col_from, col_to + 1):
            out[r][c] = 1
    return out


# --- the 16 x 24 font -------------------------------------------------------------------

# Terminus 12x24: capitals on rows 4-18, descenders to row 22. Here: capitals on rows 1-17
# (two rows doubled where strokes run vertically), descenders to row 22 (one row doubled).
ROW_MAP_24 = [None] + list(range(4, 8)) + [7] + list(range(8, 16)) + [15] + list(range(16, 19)) \
    + [19, 20, 20, 21, 22] + [None]
assert len(ROW_MAP_24) == 24

A_24 = [0x0000, 0x0380, 0x0380, 0x06C0, 0x06C0, 0x06C0, 0x0C60, 0x0C60, 0x1830, 0x1830, 0x1830, 0x3FF8,
        0x3FF8, 0x701C, 0x600C, 0x600C, 0xC006, 0xC006, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000]
A_1206 = [0x00, 0x00, 0x04, 0x04, 0x0C, 0x0A, 0x0A, 0x1E, 0x12, 0x33, 0x00, 0x00]
A_1608 = [0x00, 0x00, 0x00, 0x08, 0x08, 0x18, 0x14, 0x14, 0x24, 0x3C, 0x22, 0x42, 0x42, 0xE7, 0x00, 0x00]


def disc(width, height, cx, cy, radius, inner=None):
    out = blank(width, height)
    for y in range(height):
        for x in range(width):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= radius and (inner is None or d > inner):
                out[y][x] = 1
    return out


def triangle(width, height, apex, base_a, base_b, outline):
    """A triangle given by three corners (x, y); outline: only pixels near the edges."""
    corners = [apex, base_a, base_b]
    out = blank(width, height)

    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def edge_distance(p, q, x, y):
        return abs(side(p, q, x, y)) / math.hypot(q[0] - p[0], q[1] - p[1])

    area = side(corners[0], corners[1], *corners[2])
    for y in range(height):
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            signs = [side(corners[i], corners[(i + 1) % 3], px, py) for i in range(3)]
            inside = all(s * area >= 0 for s in signs)
            if not inside:
                continue
            if outline:
                near = min(edge_distance(corners[i], corners[(i + 1) % 3], px, py) for i in range(3))
                if near > 1.6:
                    continue
            out[y][x] = 1
    return out


FIGURE_STANDING = """
......####......
.....#....#.....
.....#....#.....
.....#....#.....
......####......
.......##.......
...##########...
..##...##...##..
..#....##....#..
..#....##....#..
..#....##....#..
.......##.......
......####......
......#..#......
......#..#......
......#..#......
.....##..##.....
"""
FIGURE_STANDING_FILLED = """
......####......
.....######.....
.....######.....
.....######.....
......####......
.......##.......
...##########...
..############..
..##..####..##..
..##..####..##..
..##..####..##..
......####......
......####......
......##.##.....
......##.##.....
......##.##.....
.....###.###....
"""
FIGURE_SPREAD = """
......####......
.....#....#.....
.....#....#.....
#....#....#....#
.#....####....#.
..#....##....#..
...#########....
.......##.......
.......##.......
.......##.......
......####......
.....#....#.....
....#......#....
...#........#...
..#..........#..
.#............#.
#..............#
"""
FIGURE_SPREAD_FILLED = """
......####......
.....######.....
.....######.....
##...######...##
.##...####...##.
..##...##...##..
...##########...
....########....
......####......
......####......
.....######.....
....###..###....
...###....###...
..###......###..
.###........###.
###..........###
##............##
"""


def symbols_24():
    w, h = 16, 24
    s = {}
    s[0x80] = disc(w, h, 8, 9.5, 7.2, inner=5.6)
    s[0x81] = disc(w, h, 8, 9.5, 7.2)
    square_outline = vbar(w, h, 4, 11, 6, 13)
    for r in range(8, 12):
        for c in range(6, 10):
            square_outline[r][c] = 0
    s[0x82] = square_outline
    s[0x83] = vbar(w, h, 4, 11, 6, 13)
    up = ((8, 2.5), (1, 17), (15, 17))
    down = ((8, 17), (15, 2.5), (1, 2.5))
    left = ((1.5, 9.5), (15, 2), (15, 17))
    right = ((14.5, 9.5), (1, 17), (1, 2))
    for code, corners in ((0x84, up), (0x86, down), (0x88, left), (0x8A, right)):
        s[code] = triangle(w, h, *corners, outline=True)
        s[code + 1] = triangle(w, h, *corners, outline=False)
    for code, picture in ((0x8C, FIGURE_STANDING), (0x8D, FIGURE_STANDING_FILLED),
                          (0x8E, FIGURE_SPREAD), (0x8F, FIGURE_SPREAD_FILLED)):
        s[code] = place(art(picture), w, h, 1, 0)
    return s


def font_24x16(glyphs):
    w, h = 16, 24
    out = {}
    for code in range(0x20, 0x7F):
        src = glyphs[code]
        top = ink_top(src) if any(any(r) for r in src) else 4
        if top < 4:  # accents above the capitals: start them on the first row
            src = shift_down(src, 4 - top)
        out[code] = remap(src, w, ROW_MAP_24, 2)
    out[0x41] = from_hex_rows(A_24, w)
    q = [row[:] for row in glyphs[ord("Q")]]
    q[18] = art("...######.##")[0]
    q[19] = [0] * 12
    q[20] = [0] * 12
    out[ord("Q")] = remap(q, w, ROW_MAP_24, 2)
    out[ord("_")] = vbar(w, h, 1, 14, 17, 18)
    out[ord("|")] = vbar(w, h, 7, 8, 1, 22)
    out[0x7F] = blank(w, h)
    out.update(symbols_24())
    return out


# --- the small fonts --------------------------------------------------------------------

def font_1206(glyphs):
    out = {code: [row[:] for row in glyphs[code]] for code in range(0x20, 0x7F)}
    out[0x41] = from_hex_rows(A_1206, 6)
    q = out[ord("Q")]
    q[7] = art("#.#.#.")[0]
    q[8] = art("#..#..")[0]
    q[9] = art(".##.#.")[0]
    q[10] = [0] * 6
    out[ord("|")] = vbar(6, 12, 2, 2, 0, 11)
    return out


# Terminus 8x16: capitals on rows 2-11, descenders to row 14. Here: capitals on rows 3-13
# (row 9 doubled), descenders to row 15 (the two rows below the baseline merged).
ROW_MAP_16 = [None] + list(range(0, 10)) + [9] + list(range(10, 12)) + [(12, 13), 14]
assert len(ROW_MAP_16) == 16


def font_1608(glyphs):
    out = {code: remap(glyphs[code], 8, ROW_MAP_16, 0) for code in range(0x20, 0x7F)}
    out[0x41] = from_hex_rows(A_1608, 8)
    out[ord("Q")][14] = [0] * 8  # the tail stays inside the capital rows
    # The doubled row 9 leaves these lopsided; redrawn symmetric about their centre.
    out[ord("+")][11] = [0] * 8
    out[ord("*")][11] = [0] * 8
    out[ord("<")] = place(art(".....#..\n....#...\n...#....\n..#.....\n.#......\n..#.....\n...#....\n"
                              "....#...\n.....#.."), 8, 16, 4, 0)
    out[ord(">")] = [row[::-1] for row in out[ord("<")]]
    out[ord(">")] = place([row[1:] + [0] for row in out[ord(">")][4:13]], 8, 16, 4, 0)
    out[ord("x")][10] = out[ord("x")][9][:]
    out[ord("x")][11] = out[ord("x")][8][:]
    out[ord("|")] = vbar(8, 16, 3, 3, 0, 15)
    return out


# --- writing ----------------------------------------------------------------------------

def describe(code):
    if code == 0x20:
        return "space"
    if 0x20 < code < 0x7F:
        return "'" + chr(code) + "'"
    names = {0x7F: "blank", 0x80: "circle", 0x81: "disc", 0x82: "small square outline",
             0x83: "filled square", 0x84: "triangle up, outline", 0x85: "triangle up, filled",
             0x86: "triangle down, outline", 0x87: "triangle down, filled",
             0x88: "triangle left, outline", 0x89: "triangle left, filled",
             0x8A: "triangle right, outline", 0x8B: "triangle right, filled",
             0x8C: "standing figure, outline", 0x8D: "standing figure, filled",
             0x8E: "figure with arms and legs spread, outline",
             0x8F: "figure with arms and legs spread, filled"}
    return names[code]


def write(path, title, font):
    with open(path, "w", encoding="ascii") as f:
        f.write("; " + title + "\n; see README.md for the format and where the shapes come from\n")
        for code in sorted(font):
            f.write("\nglyph 0x%02X %s\n" % (code, describe(code)))
            for r, row in enumerate(font[code]):
                f.write("%2d |%s|\n" % (r, "".join("#" if v else "." for v in row)))


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    _, _, small = load_bdf(sys.argv[1])
    _, _, medium = load_bdf(sys.argv[2])
    _, _, large = load_bdf(sys.argv[3])
    out = sys.argv[4]
    write(out + "/font_24x16.txt", "Font_24x16: 16 x 24 grid-text font, codes 0x20-0x8F", font_24x16(large))
    write(out + "/asc2_1206.txt", "asc2_1206: 6 x 12 small font, codes 0x20-0x7E", font_1206(small))
    write(out + "/asc2_1608.txt", "asc2_1608: 8 x 16 small font, codes 0x20-0x7E", font_1608(medium))


if __name__ == "__main__":
    main()
