#!/usr/bin/env python3
"""Checks the trader's archive against its layout: every file in its place
(README.txt, SHA256SUMS, each language's DLL, include and samples), the
32-bit DLL under MQL4 and the 64-bit one under MQL5 as their PE headers say,
stripped and linked to their debug files, carrying the commit and the
version the include was written for; README.txt
with Windows line ends; SHA256SUMS true; every entry with the same time,
mode and compression.

  check_archive.py ARCHIVE --mql DIR [--commit SHA]

Exits 1 naming each fault."""
import argparse
import hashlib
import pathlib
import re
import struct
import sys
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import package_archive  # noqa: E402

# The PE machine and optional-header magic each terminal loads.
PE_KINDS = {"MQL4": (0x014C, 0x10B, "32-bit"), "MQL5": (0x8664, 0x20B, "64-bit")}


def pe_header(data):
    """(machine, optional-header magic, section names) or None when the data is no PE image."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return None
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, offset + 4)
    optional = offset + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    table = optional + optional_size
    names = []
    for i in range(sections):
        raw = data[table + 40 * i: table + 40 * i + 8].rstrip(b"\0").decode("ascii", "replace")
        if raw.startswith("/"):
            # A long name lives in the string table after the COFF symbols.
            symbols, count = struct.unpack_from("<II", data, offset + 12)
            start = symbols + 18 * count + int(raw[1:])
            raw = data[start:data.index(b"\0", start)].decode("ascii", "replace")
        names.append(raw)
    return machine, magic, names


def version_value(data, key):
    """A string of the version resource: the UTF-16 text after its key."""
    needle = (key + "\0").encode("utf-16-le")
    at = data.find(needle)
    if at < 0:
        return None
    at += len(needle)
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def expected_paths(mql_root):
    paths = ["README.txt"]
    for language, _, extension in package_archive.LANGUAGES:
        paths.append(f"{language}/Libraries/{package_archive.DLL_NAME}")
        paths += [f"{language}/{package_archive.placed_name(p, extension)}" for p in package_archive.mql_files(mql_root)]
    return paths + ["SHA256SUMS"]


def faults(archive_path, mql_root, commit=None):
    found = []
    with zipfile.ZipFile(archive_path) as archive:
        infos = archive.infolist()
        names = [info.filename for info in infos]
        expected = expected_paths(mql_root)
        for missing in [p for p in expected if p not in names]:
            found.append(f"{missing}: missing")
        for extra in [n for n in names if n not in expected]:
            found.append(f"{extra}: not part of the layout")
        if len(set(names)) != len(names):
            found.append("an entry is in the archive twice")

        first = infos[0] if infos else None
        for info in infos:
            if (info.date_time, info.external_attr, info.create_system, info.compress_type) != \
                    (first.date_time, package_archive.FILE_MODE << 16, package_archive.UNIX, package_archive.COMPRESSION):
                found.append(f"{info.filename}: time, mode or compression differs from the others")
            if info.extra:
                found.append(f"{info.filename}: carries extra fields")

        data = {info.filename: archive.read(info) for info in infos}

    for language, (machine, magic, kind) in PE_KINDS.items():
        dll = data.get(f"{language}/Libraries/{package_archive.DLL_NAME}")
        if dll is None:
            continue
        header = pe_header(dll)
        if header is None:
            found.append(f"{language}: the DLL is no PE image")
            continue
        if header[:2] != (machine, magic):
            found.append(f"{language}: the DLL is not {kind} (machine {header[0]:#06x}, magic {header[1]:#05x})")
        debug = [name for name in header[2] if name.startswith(".debug")]
        if debug:
            found.append(f"{language}: the DLL is not stripped ({', '.join(debug)})")
        if ".gnu_debuglink" not in header[2] or b"ZerkaExtension.dll.debug\0" not in dll:
            found.append(f"{language}: the DLL does not name its debug file")
        source = version_value(dll, "SourceCommit")
        if commit and source != commit:
            found.append(f"{language}: the DLL's version resource names commit {source}, not {commit}")
        include = data.get(f"{language}/Include/ZerkaExtension.mqh", b"").decode("utf-8", "replace")
        written_for = re.search(r'#define\s+ZERKA_INCLUDE_VERSION\s+"([^"]*)"', include)
        product = (version_value(dll, "ProductVersion") or "").split(" ")[0]
        if not written_for or written_for.group(1) != product:
            found.append(f"{language}: the include is written for {written_for and written_for.group(1)}, "
                         f"the DLL is {product}")

    root = pathlib.Path(mql_root)
    for language, _, extension in package_archive.LANGUAGES:
        for relative in package_archive.mql_files(root):
            placed = f"{language}/{package_archive.placed_name(relative, extension)}"
            if placed in data and data[placed] != (root / relative).read_bytes():
                found.append(f"{placed}: differs from mql/{relative}")

    readme = data.get("README.txt", b"")
    if b"\n" in readme.replace(b"\r\n", b""):
        found.append("README.txt: a line does not end in CRLF")

    sums = data.get("SHA256SUMS", b"").decode("ascii", "replace").splitlines()
    listed = {}
    for line in sums:
        digest, _, path = line.partition("  ")
        listed[path] = digest
    for name, content in data.items():
        if name == "SHA256SUMS":
            continue
        if listed.get(name) != hashlib.sha256(content).hexdigest():
            found.append(f"SHA256SUMS: wrong or no sum for {name}")
    for path in listed:
        if path not in data:
            found.append(f"SHA256SUMS: lists {path}, which is not in the archive")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("archive")
    parser.add_argument("--mql", required=True)
    parser.add_argument("--commit")
    args = parser.parse_args()
    found = faults(args.archive, args.mql, args.commit)
    for fault in found:
        print(f"FAIL {fault}")
    if not found:
        print(f"{args.archive}: layout, DLLs, README.txt and SHA256SUMS as they should be")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
