#!/usr/bin/env python3
"""Fails when a source file includes a folder its layer may not use, or
includes a Win32 header outside platform/win32."""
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
    "notes": {"core", "platform", "host", "settings"},
    "module": {"core", "platform", "host", "settings", "capture", "notes"},
    # The DLL's edge: the exports and the composition root, on top of all.
    "dll": {"core", "platform", "platform/win32", "host", "module"},
}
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


def main() -> int:
    problems = check(pathlib.Path(sys.argv[1]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
