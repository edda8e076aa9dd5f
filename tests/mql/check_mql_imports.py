#!/usr/bin/env python3
"""The include file's #import block and the DLL's exports agree.

Compared: the functions the include imports from ZerkaExtension.dll against
the extern "C" functions of src/dll/exports.cpp (names, result, argument kinds
in order), the stdcall argument sizes against the 32-bit .def file's
decorations, the 64-bit .def file's plain names, and the command names the
include sends against the command table and the open command's name.

    check_mql_imports.py SOURCE_ROOT              the sources only
    check_mql_imports.py SOURCE_ROOT --dll D32 D64  also the built DLLs' export
                                                  tables (exit 77 when not built)
"""
import pathlib
import re
import subprocess
import sys

DLL_MODULE = "ZerkaExtension.dll"
INCLUDE = "mql/Include/ZerkaExtension.mqh"
EXPORTS_CPP = "src/dll/exports.cpp"
DEF32 = "src/dll/ZerkaExtension.def"
DEF64 = "src/dll/ZerkaExtension64.def"
COMMAND_TABLE = "src/module/command_table.cpp"
DISPATCH_H = "src/host/dispatch.h"
COMMAND_EXPORT = "lIOO0Io11o111OIOI0IO0IO1o"

# Argument kinds, named the way MQL spells them, with their stdcall size in
# the 32-bit DLL: strings, buffers and arrays go as pointers.
STACK_BYTES = {"string": 4, "string&": 4, "int": 4, "double": 8, "int[]&": 4, "double[]&": 4}

CPP_KINDS = {
    ("const wchar_t", True): "string",
    ("wchar_t", True): "string&",
    ("int", False): "int",
    ("double", False): "double",
    ("int", True): "int[]&",
    ("double", True): "double[]&",
}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def split_declarations(block):
    """(result, name, parameter text) of each `type name(params);`."""
    return re.findall(r"(\w+)\s+(\w+)\s*\(([^)]*)\)\s*[;{]", block)


def mql_kind(parameter):
    m = re.fullmatch(r"\s*(?:const\s+)?(\w+)\s*(&)?\s*(\w+)\s*(\[\s*\])?\s*", parameter)
    if not m:
        return f"unreadable({parameter.strip()})"
    base, ref, _, array = m.groups()
    return base + ("[]" if array else "") + ("&" if ref else "")


def cpp_kind(parameter):
    m = re.fullmatch(r"\s*((?:const\s+)?\w+)\s*(\*)?\s*(\w+)\s*", parameter)
    if not m:
        return f"unreadable({parameter.strip()})"
    base, pointer, _ = m.groups()
    base = re.sub(r"\s+", " ", base)
    return CPP_KINDS.get((base, bool(pointer)), f"unknown({parameter.strip()})")


def mql_imports(text, module=DLL_MODULE):
    """name -> (result, [kinds]) of the functions imported from module."""
    text = strip_comments(text)
    found = {}
    for m in re.finditer(r'#import\s+"([^"]+)"(.*?)#import', text, flags=re.S):
        if m.group(1).lower() != module.lower():
            continue
        for result, name, params in split_declarations(m.group(2)):
            kinds = [mql_kind(p) for p in params.split(",")] if params.strip() else []
            found[name] = (result, kinds)
    return found


def cpp_exports(text):
    """name -> (result, [kinds]) of the functions in the extern "C" block."""
    text = strip_comments(text)
    m = re.search(r'extern\s+"C"\s*\{(.*)\}\s*$', text, flags=re.S)
    if not m:
        return {}
    found = {}
    for fm in re.finditer(r"(\w+)\s+__stdcall\s+(\w+)\s*\(([^)]*)\)\s*\{", m.group(1)):
        result, name, params = fm.groups()
        kinds = [cpp_kind(p) for p in params.split(",")] if params.strip() else []
        found[name] = (result, kinds)
    return found


def def_exports(text):
    """(exported name, linker's name or None) of each line of a .def file's EXPORTS."""
    entries = []
    in_exports = False
    for line in text.splitlines():
        line = line.split(";")[0].strip()
        if not line:
            continue
        if line.upper() == "EXPORTS":
            in_exports = True
        elif in_exports:
            exported, _, internal = (part.strip() for part in line.partition("="))
            entries.append((exported, internal or None))
    return entries


def objdump_exports(text):
    """Exported names from `objdump -p` output."""
    part = text.split("[Ordinal/Name Pointer] Table", 1)
    if len(part) < 2:
        return []
    names = []
    for line in part[1].splitlines()[1:]:
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s*$", line)
        if not m:
            break
        names.append(m.group(1))
    return names


def decorated(name, kinds):
    return f"_{name}@{sum(STACK_BYTES.get(k, 0) for k in kinds)}"


def check_sources(root):
    root = pathlib.Path(root)
    problems = []
    include = (root / INCLUDE).read_text(encoding="utf-8")
    imports = mql_imports(include)
    exports = cpp_exports((root / EXPORTS_CPP).read_text(encoding="utf-8"))
    if not imports:
        problems.append(f'{INCLUDE}: no #import "{DLL_MODULE}" block')
    if not exports:
        problems.append(f"{EXPORTS_CPP}: no exported functions found")

    for name in sorted(set(imports) - set(exports)):
        problems.append(f"{name}: imported by the include but not exported by the DLL")
    for name in sorted(set(exports) - set(imports)):
        problems.append(f"{name}: exported by the DLL but not imported by the include")
    for name in sorted(set(imports) & set(exports)):
        (mresult, mkinds), (cresult, ckinds) = imports[name], exports[name]
        if mresult != cresult:
            problems.append(f"{name}: result {mresult} in the include, {cresult} in the DLL")
        if len(mkinds) != len(ckinds):
            problems.append(f"{name}: {len(mkinds)} arguments in the include, {len(ckinds)} in the DLL")
        for i, (mk, ck) in enumerate(zip(mkinds, ckinds)):
            if mk != ck or mk not in STACK_BYTES:
                problems.append(f"{name}: argument {i + 1} is {mk} in the include, {ck} in the DLL")

    expected32 = sorted(decorated(n, k) for n, (_, k) in imports.items())
    def32 = def_exports((root / DEF32).read_text(encoding="utf-8"))
    if sorted(exported for exported, _ in def32) != expected32:
        problems.append(f"{DEF32}: exports {sorted(e for e, _ in def32)}, the include's arguments need {expected32}")
    for exported, internal in def32:
        if internal != exported[1:]:
            problems.append(f"{DEF32}: {exported} is bound to {internal}")
    def64 = sorted(exported for exported, _ in def_exports((root / DEF64).read_text(encoding="utf-8")))
    if def64 != sorted(imports):
        problems.append(f"{DEF64}: exports {def64}, the include imports {sorted(imports)}")

    problems += check_command_names(root, include)
    return problems


def check_command_names(root, include):
    problems = []
    table = set(re.findall(r'\{u"(\w+)"', (root / COMMAND_TABLE).read_text(encoding="utf-8")))
    m = re.search(r'kOpenCommandName\s*=\s*u"(\w+)"', (root / DISPATCH_H).read_text(encoding="utf-8"))
    open_name = m.group(1) if m else None
    code = strip_comments(include)
    sent = set(re.findall(r'(?:ZerkaCommand|ZerkaNoteCommand|' + COMMAND_EXPORT + r')\(\s*"(\w+)"', code))
    defined_open = re.search(r'#define\s+ZERKA_OPEN_COMMAND\s+"(\w+)"', code)
    if not defined_open or defined_open.group(1) != open_name:
        problems.append(f"open command: {defined_open and defined_open.group(1)} in the include, {open_name} in the DLL")
    for name in sorted(sent - table):
        problems.append(f'command "{name}": sent by the include, not in the command table')
    for name in sorted(table - sent):
        problems.append(f'command "{name}": in the command table, no function of the include sends it')
    return problems


def check_dlls(root, dll32_dir, dll64_dir):
    """Problems with the built DLLs' export tables, or None when one is not built."""
    imports = mql_imports((pathlib.Path(root) / INCLUDE).read_text(encoding="utf-8"))
    wanted = {
        "32-bit": (pathlib.Path(dll32_dir) / DLL_MODULE, sorted(decorated(n, k) for n, (_, k) in imports.items())),
        "64-bit": (pathlib.Path(dll64_dir) / DLL_MODULE, sorted(imports)),
    }
    problems = []
    for label, (path, names) in wanted.items():
        if not path.is_file():
            print(f"{label} DLL not built: {path}")
            return None
        dump = subprocess.run(["objdump", "-p", str(path)], capture_output=True, text=True, check=True).stdout
        actual = sorted(objdump_exports(dump))
        if actual != names:
            problems.append(f"{path}: exports {actual}, the include needs {names}")
    return problems


def main(argv):
    root = argv[1]
    if len(argv) == 5 and argv[2] == "--dll":
        problems = check_dlls(root, argv[3], argv[4])
        if problems is None:
            return 77
    else:
        problems = check_sources(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
