#!/usr/bin/env python3
"""The include file's #import block and the DLL's exports agree.

Compared: the functions the include imports from ZerkaExtension.dll against
the extern "C" functions of src/dll/exports.cpp (names, result, argument kinds
in order), the stdcall argument sizes against the 32-bit .def file's
decorations, which it exports beside the plain names, the 64-bit .def file's
plain names, and the command names the include sends against the command
table and the open command's name. The built DLLs' export tables are read
from the files themselves: each 32-bit plain name must lead to the same
function as its decorated name.

    check_mql_imports.py SOURCE_ROOT              the sources only
    check_mql_imports.py SOURCE_ROOT --dll D32 D64  also the built DLLs' export
                                                  tables (exit 77 when not built)
"""
import pathlib
import re
import struct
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


def pe_exports(data):
    """name -> RVA of the functions a PE file (32- or 64-bit) exports by name."""
    if data[:2] != b"MZ":
        raise ValueError("not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    export_rva, export_size = struct.unpack_from("<II", data, directories)
    table = []
    for i in range(sections):
        _, size, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
        table.append((rva, max(size, raw_size), raw))

    def offset(rva):
        for start, size, raw in table:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} in no section")

    if export_size == 0:
        return {}
    directory = offset(export_rva)
    _, functions, names, address_rva, name_rva, ordinal_rva = struct.unpack_from("<16xIIIIII", data, directory)
    addresses = struct.unpack_from(f"<{functions}I", data, offset(address_rva))
    found = {}
    for i in range(names):
        name_at = offset(struct.unpack_from("<I", data, offset(name_rva) + 4 * i)[0])
        name = data[name_at:data.index(b"\0", name_at)].decode("ascii")
        found[name] = addresses[struct.unpack_from("<H", data, offset(ordinal_rva) + 2 * i)[0]]
    return found


def stack_bytes(kind):
    """The kind's size on the 32-bit stack, also for kinds the DLL does not take."""
    if kind in STACK_BYTES:
        return STACK_BYTES[kind]
    return 8 if kind in ("long", "ulong", "datetime") else 4


def decorated(name, kinds):
    return f"_{name}@{sum(stack_bytes(k) for k in kinds)}"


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

    plain_names = {decorated(n, k): n for n, (_, k) in imports.items()}
    expected32 = sorted(list(plain_names) + list(plain_names.values()))
    def32 = def_exports((root / DEF32).read_text(encoding="utf-8"))
    if sorted(exported for exported, _ in def32) != expected32:
        problems.append(f"{DEF32}: exports {sorted(e for e, _ in def32)}, the include's arguments need {expected32}")
    for exported, internal in def32:
        wanted = exported[1:] if exported in plain_names else next(
            (d[1:] for d, n in plain_names.items() if n == exported), None)
        if internal != wanted:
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
    """Problems with the built DLLs' export tables, or None when one is not built.

    The 32-bit DLL exports the decorated stdcall names and the plain names an
    #import declares, each pair at one function; the 64-bit one the plain names."""
    imports = mql_imports((pathlib.Path(root) / INCLUDE).read_text(encoding="utf-8"))
    pairs = {n: decorated(n, k) for n, (_, k) in imports.items()}
    wanted = {
        "32-bit": (pathlib.Path(dll32_dir) / DLL_MODULE, sorted(list(pairs) + list(pairs.values()))),
        "64-bit": (pathlib.Path(dll64_dir) / DLL_MODULE, sorted(pairs)),
    }
    problems = []
    for label, (path, names) in wanted.items():
        if not path.is_file():
            print(f"{label} DLL not built: {path}")
            return None
        exports = pe_exports(path.read_bytes())
        if sorted(exports) != names:
            problems.append(f"{path}: exports {sorted(exports)}, the include needs {names}")
        if label == "32-bit":
            for plain, decorated_name in sorted(pairs.items()):
                if plain in exports and decorated_name in exports and exports[plain] != exports[decorated_name]:
                    problems.append(f"{path}: {plain} and {decorated_name} are different functions")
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
