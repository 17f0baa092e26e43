#!/usr/bin/env python3
"""Lists every function a PE image imports, one "dll!function" a line (dll in lower case),
plain imports and delay-loaded ones alike, and the image's subsystem version.

    pe_imports.py IMAGE            the import lines, sorted; fails when a delay import's
                                   address slot is empty (its call would jump to 0)
    pe_imports.py --subsystem IMAGE   "major.minor" of the subsystem version

GNU ld does not fill in the delay-import data directory, so the delay descriptors are found by
their shape instead: eight 32-bit words, attributes 1 (addresses are RVAs), the name RVA on an
ASCII DLL name, and a name table of valid hint/name RVAs or ordinals ending in zero."""
import re
import struct
import sys


class Image:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        sections = struct.unpack_from("<H", data, pe + 6)[0]
        opt_size = struct.unpack_from("<H", data, pe + 20)[0]
        opt = pe + 24
        self.pe32plus = struct.unpack_from("<H", data, opt)[0] == 0x20B
        self.subsystem_version = struct.unpack_from("<HH", data, opt + 48)
        dirs = opt + (112 if self.pe32plus else 96)
        self.import_rva = struct.unpack_from("<I", data, dirs + 8)[0]
        self.stubless = []  # delay imports whose address slot does not lead to a loading stub
        self.sections = []
        for i in range(sections):
            s = opt + opt_size + 40 * i
            vsize, va, rawsize, raw = struct.unpack_from("<IIII", data, s + 8)
            self.sections.append((va, max(vsize, rawsize), raw, rawsize))

    def offset(self, rva):
        for va, size, raw, rawsize in self.sections:
            if va <= rva < va + size and rva - va < rawsize:
                return raw + rva - va
        return None

    def cstring(self, rva, limit=256):
        off = self.offset(rva)
        if off is None:
            return None
        end = self.data.find(b"\0", off, off + limit)
        return None if end < 0 else self.data[off:end]

    def thunks(self, rva):
        """Names from an import name table; None when it is not one."""
        size, fmt, ordinal = (8, "<Q", 1 << 63) if self.pe32plus else (4, "<I", 1 << 31)
        names = []
        off = self.offset(rva)
        while off is not None and off + size <= len(self.data):
            value = struct.unpack_from(fmt, self.data, off)[0]
            if value == 0:
                return names
            if value & ordinal:
                names.append("#%d" % (value & 0xFFFF))
            else:
                name = self.cstring((value & 0x7FFFFFFF) + 2)
                if not name or not re.fullmatch(rb"[A-Za-z_?@$][\w?@$]*", name):
                    return None
                names.append(name.decode())
            off += size
        return None

    def plain_imports(self):
        found = []
        off = self.offset(self.import_rva) if self.import_rva else None
        while off is not None:
            lookup, _, _, name_rva, iat = struct.unpack_from("<IIIII", self.data, off)
            if name_rva == 0:
                break
            dll = self.cstring(name_rva).decode().lower()
            found += [(dll, n) for n in self.thunks(lookup or iat) or []]
            off += 20
        return found

    def delay_imports(self):
        found = []
        for va, size, raw, rawsize in self.sections:
            for off in range(raw, raw + rawsize - 32, 4):
                attrs, name_rva, hmod, iat, int_rva = struct.unpack_from("<IIIII", self.data, off)
                if attrs != 1 or not name_rva or not int_rva or not iat:
                    continue
                dll = self.cstring(name_rva, 64)
                if not dll or not re.fullmatch(rb"[\w.-]+\.dll", dll, re.I):
                    continue
                names = self.thunks(int_rva)
                if names:
                    found += [(dll.decode().lower(), n) for n in names]
                    self.stubless += [(dll.decode().lower(), n)
                                      for n, v in zip(names, self.slots(iat, len(names))) if v == 0]
        return found

    def slots(self, rva, count):
        """The first `count` pointer-sized values at `rva` in the file."""
        size, fmt = (8, "<Q") if self.pe32plus else (4, "<I")
        off = self.offset(rva)
        if off is None:
            return [0] * count
        return [struct.unpack_from(fmt, self.data, off + size * i)[0] for i in range(count)]


def main(argv):
    if len(argv) == 3 and argv[1] == "--subsystem":
        image = Image(open(argv[2], "rb").read())
        print("%d.%d" % image.subsystem_version)
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    image = Image(open(argv[1], "rb").read())
    for dll, name in sorted(set(image.plain_imports() + image.delay_imports())):
        print("%s!%s" % (dll, name))
    for dll, name in image.stubless:
        print("delay import without a loading stub: %s!%s" % (dll, name), file=sys.stderr)
    return 1 if image.stubless else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
