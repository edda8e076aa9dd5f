#!/usr/bin/env python3
"""Fails when a source file includes a folder its layer may not use, or
includes a Win32 header outside platform/win32. Given the tests folder too,
holds the test programs to floors of their own: check_include_edges.py SRC [TESTS]."""
import pathlib
import re
import sys

# Who may include whom. A folder always may include itself.
ALLOWED = {
    "core": set(),
    "platform": {"core"},
    # The real platform implements platform.h and knows nothing above it.
    "platform/win32": {"core", "platform"},
    "host": {"core", "platform"},
    "settings": {"core", "platform", "host"},
    "capture": {"core", "platform", "host", "settings"},
    # The attribute readers live in core/xml, so notes need nothing of settings.
    "notes": {"core", "platform", "host"},
    "module": {"core", "platform", "host", "settings", "capture", "notes"},
    # The DLL's edge: the exports and the composition root, on top of all.
    "dll": {"core", "platform", "platform/win32", "host", "module"},
}
# The test tree's floors. Its folders include each other by bare file name
# (through their CMake include paths) and the product by its folder, as
# "src/FOLDER". A folder always may include itself.
PRODUCT_BELOW_DLL = {f"src/{layer}" for layer in ALLOWED if layer != "dll"}
TEST_ALLOWED = {
    # Shared with the demo and the benchmarks; the GDI+ encoder wraps the platform's.
    "support": {"src/core", "src/platform/win32"},
    # The gtest fixtures of the Windows test programs.
    "fixtures": {"support"},
    # The Windows tests test the platform classes themselves.
    "e2e": {"fixtures", "support", "src/core", "src/platform", "src/platform/win32"},
    "mql/runtime": {"fixtures", "support"},
    # Native programs: every layer but the Win32 edge, and no Win32 header.
    "unit": {"support"} | (PRODUCT_BELOW_DLL - {"src/platform/win32"}),
    "fuzz": PRODUCT_BELOW_DLL - {"src/platform/win32"},
}
NATIVE_TEST_FOLDERS = {"unit", "fuzz"}
# The MQL programs' C++ translations, written into the build folder.
GENERATED = {"mql/runtime": re.compile(r"\w+\.mq[45h]\.cpp")}
WIN32_HEADERS = re.compile(
    r"<(windows|winuser|wingdi|gdiplus|shellapi|shlobj|commdlg|commctrl|objidl|dwmapi|winnls|shlwapi)\.h>", re.I)
LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANY_INCLUDE = re.compile(r"^\s*#\s*include\s+(<[^>]+>)")


def folder_of(relative: str) -> str:
    parts = relative.split("/")
    if parts[0] == "platform" and len(parts) > 2 and parts[1] == "win32":
        return "platform/win32"
    return parts[0]


def check(src: pathlib.Path) -> list:
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        relative = path.relative_to(src).as_posix()
        layer = folder_of(relative)
        if layer not in ALLOWED:
            problems.append(f"{relative}: folder '{layer}' has no row in the layer table")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            local = LOCAL_INCLUDE.match(line)
            if local:
                target = folder_of(local.group(1))
                if "/" not in local.group(1):
                    problems.append(f"{relative}:{number}: include \"{local.group(1)}\" without its folder")
                elif target != layer and target not in ALLOWED[layer]:
                    problems.append(f"{relative}:{number}: {layer} may not include {local.group(1)}")
            system = ANY_INCLUDE.match(line)
            if system and WIN32_HEADERS.fullmatch(system.group(1)) and layer != "platform/win32":
                problems.append(f"{relative}:{number}: {system.group(1)} outside platform/win32")
    return problems


def test_folder_of(relative: str) -> str:
    folder = relative.rsplit("/", 1)[0] if "/" in relative else ""
    return max((row for row in TEST_ALLOWED if folder == row or folder.startswith(row + "/")), key=len, default=folder)


def where_included(name: str, own: str, tests: pathlib.Path, src: pathlib.Path):
    """The folder an include resolves to ("src/LAYER" for the product), or a problem."""
    if (tests / own / name).is_file():
        return own, None
    holders = sorted(row for row in TEST_ALLOWED if row != own and (tests / row / name).is_file())
    if len(holders) > 1:
        return None, f'"{name}" names a file in {" and ".join(holders)}: which one depends on the include path'
    if holders:
        return holders[0], None
    if "/" in name and (src / name).is_file():
        return "src/" + folder_of(name), None
    if own in GENERATED and GENERATED[own].fullmatch(name):
        return own, None
    return None, f'"{name}" resolves to no file in the tests or src'


def check_tests(tests: pathlib.Path, src: pathlib.Path) -> list:
    problems = []
    for path in sorted(tests.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        relative = path.relative_to(tests).as_posix()
        own = test_folder_of(relative)
        if own not in TEST_ALLOWED:
            problems.append(f"tests/{relative}: folder '{own}' has no row in the test table")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            local = LOCAL_INCLUDE.match(line)
            if local:
                target, problem = where_included(local.group(1), own, tests, src)
                if problem:
                    problems.append(f"tests/{relative}:{number}: {problem}")
                elif target != own and target not in TEST_ALLOWED[own]:
                    shown = local.group(1) if target.startswith("src/") else f"{target}/{local.group(1)}"
                    problems.append(f"tests/{relative}:{number}: {own} may not include {shown}")
            system = ANY_INCLUDE.match(line)
            if system and WIN32_HEADERS.fullmatch(system.group(1)) and own in NATIVE_TEST_FOLDERS:
                problems.append(f"tests/{relative}:{number}: {system.group(1)} in a native test folder")
    return problems


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    problems = check(src)
    if len(sys.argv) > 2:
        problems += check_tests(pathlib.Path(sys.argv[2]), src)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
