#!/usr/bin/env python3
"""The import check passes the real sources and reports one changed name or
argument kind in the include file or on the DLL side."""
import pathlib
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_mql_imports as imports  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
FILES = [imports.INCLUDE, imports.EXPORTS_CPP, imports.DEF32, imports.DEF64, imports.COMMAND_TABLE,
         imports.DISPATCH_H]

CASES = [
    # (file, text replaced, replacement, fragment of the expected problem; None: no problem)
    (imports.INCLUDE, "", "", None),
    (imports.INCLUDE, "double d1, double d2", "int d1, double d2", "argument 9 is int in the include, double"),
    (imports.INCLUDE, "int &io3[]", "int &io3", "argument 17 is int& in the include, int[]&"),
    (imports.INCLUDE, "string &so2", "string so2", "argument 13 is string in the include, string&"),
    (imports.INCLUDE, "double &do3[]);", "double &do3[], int extra);", "21 arguments in the include, 20"),
    (imports.INCLUDE, "int QuonExtension_GetVersion(", "int QuonExtension_Version(",
     "QuonExtension_Version: imported by the include but not exported"),
    (imports.INCLUDE, '"CaptureMetatrader"', '"CaptureTerminal"', 'command "CaptureTerminal": sent by the include'),
    (imports.INCLUDE, "Kx7QvRm2ZtWpH4nJcY8dLgBfS", "Kx7QvRm2ZtWpH4nJcY8dLgBfs", "open command"),
    (imports.EXPORTS_CPP, "int i2, int i3", "int i2, double i3", "argument 8 is int in the include, double"),
    (imports.EXPORTS_CPP, "const wchar_t* s3", "wchar_t* s3", "argument 5 is string in the include, string&"),
    (imports.EXPORTS_CPP, "int* io1", "int io1", "argument 15 is int[]& in the include, int"),
    (imports.EXPORTS_CPP, "double* do1", "float* do1", "in the include, unknown(float* do1)"),
    (imports.EXPORTS_CPP, "int __stdcall QuonExtension_GetVersion", "int __stdcall QuonExtension_GetVersionW",
     "QuonExtension_GetVersion: imported by the include but not exported"),
    (imports.DEF32, "_lIOO0Io11o111OIOI0IO0IO1o@92 =", "_lIOO0Io11o111OIOI0IO0IO1o@88 =", "arguments need"),
    (imports.DEF32, "= QuonExtension_GetVersion@8", "= QuonExtension_GetVersion@4", "is bound to"),
    (imports.DEF32, "QuonExtension_GetVersion = QuonExtension_GetVersion@8",
     "QuonExtension_GetVersion = lIOO0Io11o111OIOI0IO0IO1o@92", "QuonExtension_GetVersion is bound to"),
    (imports.DEF32, "    lIOO0Io11o111OIOI0IO0IO1o = lIOO0Io11o111OIOI0IO0IO1o@92\n", "", "arguments need"),
    (imports.DEF64, "    QuonExtension_GetVersion", "    _QuonExtension_GetVersion@8", "ZerkaExtension64.def: exports"),
    (imports.COMMAND_TABLE, '{u"FileExists"', '{u"FileExist"', 'command "FileExists": sent by the include'),
]



def pe_file(exports, bits=32):
    """A PE file of one section that exports these names at these RVAs."""
    section_rva, raw = 0x1000, 0x200
    names = sorted(exports)
    rvas = sorted(set(exports.values()))
    directory = bytearray(40)
    address_at = section_rva + 40
    name_pointers_at = address_at + 4 * len(rvas)
    ordinals_at = name_pointers_at + 4 * len(names)
    strings_at = ordinals_at + 2 * len(names)
    struct.pack_into("<16xIIIIII", directory, 0, 1, len(rvas), len(names), address_at, name_pointers_at,
                     ordinals_at)
    body = bytes(directory) + struct.pack(f"<{len(rvas)}I", *rvas)
    strings, pointers = b"", []
    for name in names:
        pointers.append(strings_at + len(strings))
        strings += name.encode() + b"\0"
    body += struct.pack(f"<{len(names)}I", *pointers)
    body += struct.pack(f"<{len(names)}H", *(rvas.index(exports[n]) for n in names)) + strings
    optional_size = 224 if bits == 32 else 240
    head = bytearray(raw)
    head[:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x40)
    head[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<H12xH", head, 0x46, 1, optional_size)
    optional = 0x58
    struct.pack_into("<H", head, optional, 0x10B if bits == 32 else 0x20B)
    struct.pack_into("<II", head, optional + (96 if bits == 32 else 112), section_rva, len(body))
    struct.pack_into("<8sIIII", head, optional + optional_size, b".edata", len(body), section_rva, len(body), raw)
    return bytes(head) + body


def run_case(folder, file, old, new):
    for name in FILES:
        target = folder / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(ROOT / name, target)
    path = folder / file
    text = path.read_text(encoding="utf-8")
    if old not in text:
        return None
    path.write_text(text.replace(old, new, 1), encoding="utf-8")
    return imports.check_sources(folder)


failures = 0
for file, old, new, expected in CASES:
    with tempfile.TemporaryDirectory() as folder:
        problems = run_case(pathlib.Path(folder), file, old, new)
    if problems is None:
        ok, problems = False, [f"{old!r} not found in {file}"]
    else:
        ok = (not problems) if expected is None else any(expected in p for p in problems)
    if not ok:
        failures += 1
        print(f"FAIL {file}: {old!r} -> {new!r}: expected {expected!r}, got {problems}")

# The export tables of built DLLs: names and the functions they lead to.
for exports, bits in [({"_F@8": 0x1400, "F": 0x1400, "G": 0x1500}, 32), ({"F": 0x2000, "G": 0x2100}, 64)]:
    read = imports.pe_exports(pe_file(exports, bits))
    if read != exports:
        failures += 1
        print(f"FAIL {bits}-bit export table read as {read}, written as {exports}")


def check_built(dll32, dll64):
    with tempfile.TemporaryDirectory() as folder:
        for bits, exports in [(32, dll32), (64, dll64)]:
            (pathlib.Path(folder) / str(bits)).mkdir()
            (pathlib.Path(folder) / str(bits) / imports.DLL_MODULE).write_bytes(pe_file(exports, bits))
        return imports.check_dlls(ROOT, pathlib.Path(folder) / "32", pathlib.Path(folder) / "64")


GOOD32 = {"_QuonExtension_GetVersion@8": 0x14b0, "QuonExtension_GetVersion": 0x14b0,
          "_lIOO0Io11o111OIOI0IO0IO1o@92": 0x14e0, "lIOO0Io11o111OIOI0IO0IO1o": 0x14e0}
GOOD64 = {"QuonExtension_GetVersion": 0x1500, "lIOO0Io11o111OIOI0IO0IO1o": 0x1530}
for dll32, dll64, expected in [
        (GOOD32, GOOD64, None),
        ({k: v for k, v in GOOD32.items() if k[0] == "_"}, GOOD64, "exports"),
        (dict(GOOD32, QuonExtension_GetVersion=0x14e0), GOOD64, "are different functions"),
        (GOOD32, {"_QuonExtension_GetVersion@8": 1, "lIOO0Io11o111OIOI0IO0IO1o": 2}, "exports")]:
    problems = check_built(dll32, dll64)
    if not ((not problems) if expected is None else any(expected in p for p in problems)):
        failures += 1
        print(f"FAIL built exports {sorted(dll32)}, {sorted(dll64)}: expected {expected!r}, got {problems}")

sys.exit(1 if failures else 0)
