#!/usr/bin/env python3
"""The import check passes the real sources and reports one changed name or
argument kind in the include file or on the DLL side."""
import pathlib
import shutil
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
    (imports.DEF64, "    QuonExtension_GetVersion", "    _QuonExtension_GetVersion@8", "ZerkaExtension64.def: exports"),
    (imports.COMMAND_TABLE, '{u"FileExists"', '{u"FileExist"', 'command "FileExists": sent by the include'),
]

OBJDUMP_SAMPLE = """
[Ordinal/Name Pointer] Table
\t[   0] _QuonExtension_GetVersion@8
\t[   1] _lIOO0Io11o111OIOI0IO0IO1o@92

PE File Base Relocations
"""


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

names = imports.objdump_exports(OBJDUMP_SAMPLE)
if names != ["_QuonExtension_GetVersion@8", "_lIOO0Io11o111OIOI0IO0IO1o@92"]:
    failures += 1
    print(f"FAIL objdump export table read as {names}")

sys.exit(1 if failures else 0)
