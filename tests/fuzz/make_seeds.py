#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpora (tests/fuzz/corpus/<harness>/seed-*).

The text, drawing and gdb_packet seeds are inputs as FuzzedDataProvider reads them (below);
the elf seeds are small ARM images as the linker lays them out.

The harnesses read their inputs through libFuzzer's FuzzedDataProvider: integers are taken
from the end of the input, most significant byte first, and byte strings from the front. A
seed is written here as the list of values the harness takes, in its order, and encoded so.
"""
import os
import struct
import sys

INT_MIN, INT_MAX = -(1 << 31), (1 << 31) - 1


class Seed:
    def __init__(self):
        self.tail = []   # bytes in the order the harness consumes them from the end
        self.front = b""

    def integral(self, value, lo, hi):
        """A value of ConsumeIntegralInRange(lo, hi) (and ConsumeIntegral of the full range)."""
        span = hi - lo
        offset = value - lo
        assert 0 <= offset <= span
        count = 0
        while count < 8 and (span >> (8 * count)) > 0:
            count += 1
        for i in reversed(range(count)):
            self.tail.append((offset >> (8 * i)) & 0xFF)
        return self

    def int(self, v): return self.integral(v, INT_MIN, INT_MAX)
    def uint(self, v): return self.integral(v, 0, (1 << 32) - 1)
    def u16(self, v): return self.integral(v, 0, 0xFFFF)
    def u8(self, v): return self.integral(v, 0, 0xFF)
    def bool(self, v): return self.u8(1 if v else 0)

    def string(self, data):
        """A ConsumeRandomLengthString: from the front, a backslash and any other byte end it."""
        self.front += data.replace(b"\\", b"\\\\") + b"\\E"
        return self

    def text(self, data):
        self.front = data
        return self

    def remaining(self, data):
        """What ConsumeRemainingBytes takes after the strings before it."""
        self.front += data
        return self

    def bytes(self):
        return self.front + bytes(reversed(self.tail))


def utf16(text):
    return text.encode("utf-16-le") + b"\0"


# Texts of the demo and a few that reach the layout's corners.
PERSIAN_TITLE = "\u0646\u0645\u0627\u06cc\u0634 \u0645\u062a\u0646 \u0641\u0627\u0631\u0633\u06cc"
MIXED = "\u0633\u0644\u0627\u0645 LCD 320x240 \u06f1\u06f2\u06f3 (\u0645\u062a\u0646)"


def single_byte(text):
    # What unicode2ascii makes of the common letters (enough for seeds).
    table = {0x0627: 0xC7, 0x0633: 0xD3, 0x0644: 0xE1, 0x0645: 0xE3, 0x0646: 0xE4, 0x06CC: 0xED,
             0x0634: 0xD4, 0x062A: 0xCA, 0x0641: 0xDD, 0x0631: 0xD1}
    return bytes(table.get(ord(c), ord(c) & 0xFF) for c in text)


def text_seeds():
    yield "convert-title", Seed().bool(True).bool(False).text(utf16(PERSIAN_TITLE))
    yield "convert-mixed-odd", Seed().bool(True).bool(True).text(utf16(MIXED))
    yield "convert-no-terminator", Seed().bool(True).bool(False).text("abc".encode("utf-16-le"))

    def layout(name, text, controller=0, x=0, y=0, size=2, color=0xFFFF, ef=0, italic=False,
               highlight=False, fa=False, direct_effect=None):
        s = Seed().bool(False).int(controller).int(x).int(y)
        if size < 1:
            s.bool(True).integral(size, INT_MIN, 0)
        elif size <= 8:
            s.bool(False).bool(True).integral(size, 1, 8)
        else:
            s.bool(False).bool(False).integral(size, 1, INT_MAX)
        s.int(color).int(ef)
        s.bool(direct_effect is not None)
        if direct_effect is not None:
            s.int(direct_effect)
        s.bool(italic).bool(highlight).uint(0x001F).bool(fa)
        return name, s.text(text)

    yield layout("layout-title", single_byte(PERSIAN_TITLE), x=64, size=3, ef=4)
    yield layout("layout-mixed-fa-digits", single_byte(MIXED), x=10, y=80, ef=3, fa=True)
    yield layout("layout-long-persian-run", bytes([0xE3, 0xC7]) * 40, size=1, highlight=True)
    yield layout("layout-latin-no-break", b"A" * 60 + b" B", x=300, size=1, italic=True)
    yield layout("layout-cr-lf", b"ab\r\ncd\r\r\xe3\r", y=230, size=1)
    yield layout("layout-bytes-without-glyph", bytes(range(129, 256)), size=1, ef=5)
    yield layout("layout-size-zero", b"abc", size=0)
    yield layout("layout-size-negative", b"abc", size=INT_MIN)
    yield layout("layout-wild-effect", b"\xe3\xc7 x", size=2, direct_effect=INT_MAX)
    yield layout("layout-off-screen-pen", b"abc \xe4\xe3", x=-5, y=1000, size=8, controller=6)
    yield layout("layout-size-2-27", single_byte(PERSIAN_TITLE), x=64, y=100, size=1 << 27)
    yield layout("layout-size-2-27-highlight", single_byte(PERSIAN_TITLE), x=64, size=1 << 27, highlight=True)
    yield layout("layout-size-int-max", b"PDF" + bytes([0xE5, 0xC7]) + b" ab", x=300, size=INT_MAX, ef=4, italic=True)
    yield layout("layout-latin-word-moves", b"Hi Elmon abcdefghijklmnopqrstuvwxyzabcdefghijklmn", x=220, size=2)

    def unicode_path(name, text, as_utf16=False, controller=0, x=0, y=0, size=1, direction=0, box=None,
                     color=0xFFFF, ef=0, italic=False, highlight=False):
        s = Seed().u8(2).int(controller).int(x).int(y)
        if size < 1 or size > 8:
            s.bool(True).int(size)
        else:
            s.bool(False).integral(size, 1, 8)
        s.integral(direction, 0, 2).bool(box is not None)
        if box is not None:
            for v in box:
                s.int(v)
        s.int(color).int(ef).bool(False).bool(italic).bool(highlight).uint(0x001F).bool(as_utf16)
        return name, s.text(text.encode("utf-16-le") if as_utf16 else text)

    yield unicode_path("unicode-zwnj-ligature", "\u0645\u06cc\u200c\u0644\u0627 (\u06f1)".encode())
    yield unicode_path("unicode-utf16-box", "\u0633\u0644\u0627\u0645 A\u064b\n\u2028b", as_utf16=True,
                       box=(10, 20, 40, 40), direction=2, highlight=True)
    yield unicode_path("unicode-bad-utf8", b"\xd8\xf0\x9f\x98 \xc3\xe2\x80\xad", size=2, italic=True, ef=4)
    yield unicode_path("unicode-wild-box", "\u0628\u0628 ab".encode(), box=(INT_MIN, INT_MAX, INT_MAX, -1))
    yield unicode_path("unicode-wild-size", b"abc", size=INT_MIN)
    # Past the strobe budget, laid out only: a paragraph cut into pieces of 512 code points,
    # embeddings nested past the bidirectional algorithm's depth of 125, a word wider than
    # any line, and a right-to-left paragraph of many lines.
    words = "\u0645\u062a\u0646 \u0641\u0627\u0631\u0633\u06cc abc "
    yield unicode_path("unicode-paragraph-past-512", (words * 60).encode())
    yield unicode_path("unicode-deep-embeddings",
                       ("\u202b\u202a" * 70 + "\u0633\u0644\u0627\u0645 ab" + "\u202c" * 140 + "\u2067x\u2069").encode())
    yield unicode_path("unicode-word-wider-than-lines", ("\u0628" * 300 + " " + "W" * 200).encode(), size=2)
    yield unicode_path("unicode-long-utf16", words * 30 + "\n" + words * 30, as_utf16=True,
                       box=(0, 0, 100, 1 << 30))


def drawing_seeds():
    def ops(name, controller, *operations):
        s = Seed().u8(controller)
        for op in operations:
            op(s)
        return name, s

    def op(index):
        return lambda s: s.integral(index, 0, 38)

    def call(index, *args):
        def add(s):
            op(index)(s)
            for kind, value in args:
                getattr(s, kind)(value)
        return add

    i = lambda v: ("int", v)
    u = lambda v: ("uint", v)
    w = lambda v: ("u16", v)
    b = lambda v: ("u8", v)
    yield ops("pixels", 0, call(0, u(10), u(20), i(0xF800)), call(1, i(10), i(20)), call(1, i(-5), i(300)))
    yield ops("lcd-fill-reversed", 4, call(6, b(10), b(5), w(20), w(30), w(0x07E0)))
    yield ops("lines", 1, call(7, i(0), i(0), i(100), i(100), i(0x001F)),
              call(8, i(160), i(120), i(0), i(100), i(45), i(0xFFFF)), call(9, w(0), w(0), w(239), w(319)))
    yield ops("shapes", 2, call(10, i(70), i(110), i(170), i(250), b(0), i(0x07E0)),
              call(11, i(10), i(30), i(220), i(110), i(30), b(1), i(0x05FE)),
              call(12, i(140), i(110), i(90), b(1), i(0x02CF)), call(13, i(150), i(160), i(50), i(100), b(1), i(0x7800)))
    yield ops("controller-shapes", 5, call(14, b(10), b(100), w(20), w(200)), call(15, b(120), b(50), w(160)))
    yield ops("bar", 0, call(16, u(120), u(140), u(11), u(21), u(1024)))
    yield ops("bitmap", 4, call(17, u(10), u(10), u(2), u(2), w(1), w(2), w(3), w(4)))
    yield ops("picture", 0, call(19, i(0), i(0), w(3), w(2), w(0xF800), w(0x07E0), w(0x001F)))
    yield ops("grid-text", 6, call(36, w(0x0000), w(0xFFFF)), call(24, u(2), u(3), ("string", b"Hello\x7f\x90")))
    yield ops("small-text", 0, call(26, b(0), w(0), b(ord("A")), b(16), b(0)),
              call(27, b(10), b(5), b(12), w(100), ("uint", 12345)))
    yield ops("console", 3, call(31, i(-1), i(-1)), call(32, b(ord("x")), i(0), i(0xFFFF), i(1)),
              call(35, i(10), i(10), i(100), i(40), i(0), ("string", b"OK")))
    yield ops("unknown-controllers", 7, call(7, i(-100), i(-100), i(400), i(300), i(0)))
    yield ops("no-panel", 8, call(1, i(0), i(0)), call(20, i(0), i(0)))


class Raw:
    """An input taken as it is."""
    def __init__(self, data):
        self.data = data

    def bytes(self):
        return self.data


def arm_elf(segments, symbols, thumb=False, text_section=True):
    """A linked 32-bit little-endian ARM executable: program headers for `segments` (load
    address, bytes, memory size, run address), a .text section over the first segment, and
    .symtab/.strtab holding `symbols` (name, value, size, is function), .shstrtab last."""
    ehdr_size, phdr_size, shdr_size, sym_size = 52, 32, 40, 16
    out = bytearray(ehdr_size + phdr_size * len(segments))
    phdrs = []
    for load, data, memsz, run in segments:
        offset = len(out)
        out += data
        phdrs.append(struct.pack("<8I", 1, offset, run or load, load, len(data), memsz or len(data), 5, 4))
    out[ehdr_size:ehdr_size + phdr_size * len(segments)] = b"".join(phdrs)
    strtab = b"\0"
    syms = [bytes(sym_size)]
    for name, value, size, function in symbols:
        syms.append(struct.pack("<IIIBBH", len(strtab), value | (1 if function and thumb else 0), size,
                                0x10 | (2 if function else 1), 0, 0xFFF1))
        strtab += name.encode() + b"\0"
    names = b"\0.text\0.symtab\0.strtab\0.shstrtab\0"
    symtab_at = len(out); out += b"".join(syms)
    strtab_at = len(out); out += strtab
    names_at = len(out); out += names
    while len(out) % 4:
        out += b"\0"
    first = segments[0]
    sections = [bytes(shdr_size)]
    if text_section:
        sections.append(struct.pack("<10I", 1, 1, 6, first[0], ehdr_size + phdr_size * len(segments), len(first[1]),
                                    0, 0, 4, 0))
    symtab_index = len(sections)
    sections.append(struct.pack("<10I", 7, 2, 0, 0, symtab_at, len(syms) * sym_size, symtab_index + 1, 1, 4, sym_size))
    sections.append(struct.pack("<10I", 15, 3, 0, 0, strtab_at, len(strtab), 0, 0, 1, 0))
    sections.append(struct.pack("<10I", 23, 3, 0, 0, names_at, len(names), 0, 0, 1, 0))
    shoff = len(out)
    out += b"".join(sections)
    ident = b"\x7fELF" + bytes([1, 1, 1]) + bytes(9)
    out[0:ehdr_size] = ident + struct.pack("<HHIIIIIHHHHHH", 2, 40, 1, first[0], ehdr_size, shoff, 0x05000000,
                                           ehdr_size, phdr_size, len(segments), shdr_size, len(sections),
                                           len(sections) - 1)
    return bytes(out)


def elf_seeds():
    arm_code = struct.pack("<4I", 0xEA00000E, 0xE2800001, 0xEAFFFFFD, 0xEAFFFFFE)
    symbols = [("delay_ms", 0x00100020, 8, True), ("demo_idle", 0x00100030, 4, True),
               ("showcase_pass", 0x00100038, 0, True), ("crystal", 0x00200000, 4, False),
               ("$a", 0x00100000, 0, False), ("$d", 0x0010000C, 0, False)]
    yield "sam7x-flash-data-bss", Raw(arm_elf(
        [(0x00100000, arm_code, 0, 0), (0x00100010, b"\1\2\3\4", 0, 0x00200000), (0x00200004, b"", 0x40, 0)],
        symbols))
    thumb_code = struct.pack("<2I", 0x10008000, 0x00000101) + struct.pack("<4H", 0x3001, 0xE7FD, 0xE7FE, 0xBF00)
    yield "lpc17xx-thumb", Raw(arm_elf(
        [(0x00000000, thumb_code, 0, 0), (0x10000000, b"", 0x100, 0)],
        [("tft32_idle", 0x00000008, 2, True), ("x", 0x10000000, 4, False), ("$t", 0x00000008, 0, False)],
        thumb=True))
    yield "no-text-section", Raw(arm_elf([(0x00100000, arm_code, 0, 0)], symbols[:2], text_section=False))


def gdb_packet_seeds():
    def stream(name, limit, cuts, data):
        # read_stream: a true bool, the limit (1-64), the cut lengths, the stream.
        return name, Seed().bool(True).integral(limit, 1, 64).string(cuts).remaining(data)

    def frame(payload):
        return b"$" + payload + b"#" + ("%02x" % (sum(payload) % 256)).encode()

    yield stream("session", 64, b"\x03\x05\x01",
                 b"+" + frame(b"qSupported:multiprocess+") + b"+" + frame(b"?") + b"\x03" + frame(b"m100000,4") + b"-")
    yield stream("cut-off-and-bad", 16, b"\x02",
                 b"$abc$" + frame(b"g") + b"$x#zz" + frame(b"M0,4:" + b"0" * 40) + frame(b"X0,3:}\x03}\x04*"))
    yield stream("upper-case-checksum", 32, b"", b"$qC#B4+$vCont?#49")
    # round_trips: a false bool, the payload, the rest.
    yield "escapes-and-runs", Seed().bool(False).string(b"#$}*\x00\xff" + b"a" * 40).remaining(b"noise$+-\x03" * 3)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for harness, seeds in (("text", text_seeds()), ("drawing", drawing_seeds()), ("elf", elf_seeds()),
                           ("gdb_packet", gdb_packet_seeds())):
        os.makedirs(os.path.join(root, harness), exist_ok=True)
        for name, seed in seeds:
            with open(os.path.join(root, harness, "seed-" + name), "wb") as out:
                out.write(seed.bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
