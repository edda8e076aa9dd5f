#!/usr/bin/env python3
"""Lays out and writes the archive a trader downloads, the same bytes for the
same inputs: a terminal data folder's MQL4 and MQL5 trees, README.txt and
SHA256SUMS, in a zip whose order, times and modes are fixed.

  package_archive.py --version 2.027 --epoch SECONDS --dll32 DLL --dll64 DLL
                     --mql DIR --readme TEMPLATE --out ZIP
"""
import argparse
import hashlib
import os
import pathlib
import time
import zipfile

DLL_NAME = "ZerkaExtension.dll"
# MQL4 is the 32-bit terminal and reads .mq4 programs; MQL5 the 64-bit one.
LANGUAGES = (("MQL4", "dll32", "mq4"), ("MQL5", "dll64", "mq5"))
# The samples are written once, with the .mq5 name.
SOURCE_PROGRAM_SUFFIX = ".mq5"

FILE_MODE = 0o100644
UNIX = 3
COMPRESSION = zipfile.ZIP_DEFLATED
COMPRESS_LEVEL = 9


def zip_time(epoch):
    """A zip entry's time: the epoch in UTC, within what the format can hold
    (1980 to 2107, even seconds)."""
    year, month, day, hour, minute, second = time.gmtime(epoch)[:6]
    if year < 1980:
        return (1980, 1, 1, 0, 0, 0)
    return (min(year, 2107), month, day, hour, minute, second - second % 2)


def mql_files(mql_root):
    """Every file under mql/, as relative POSIX paths in a fixed order."""
    root = pathlib.Path(mql_root)
    return sorted(p.relative_to(root).as_posix() for p in root.rglob("*")
                  if p.is_file() and not any(part.startswith(".") for part in p.relative_to(root).parts))


def placed_name(relative, extension):
    if relative.endswith(SOURCE_PROGRAM_SUFFIX):
        return relative[: -len(SOURCE_PROGRAM_SUFFIX)] + "." + extension
    return relative


def readme_text(template, version):
    """The template with the version filled in, with Windows line ends."""
    text = template.replace("\r\n", "\n").replace("@VERSION@", version)
    return text.replace("\n", "\r\n").encode("utf-8")


def entries(mql_root, dlls, readme):
    """(path in the archive, bytes) in the archive's order: README.txt, then
    each language's tree, then SHA256SUMS of everything before it."""
    files = [("README.txt", readme)]
    for language, which, extension in LANGUAGES:
        files.append((f"{language}/Libraries/{DLL_NAME}", pathlib.Path(dlls[which]).read_bytes()))
        for relative in mql_files(mql_root):
            data = (pathlib.Path(mql_root) / relative).read_bytes()
            files.append((f"{language}/{placed_name(relative, extension)}", data))
    sums = "".join(f"{hashlib.sha256(data).hexdigest()}  {path}\n" for path, data in files)
    files.append(("SHA256SUMS", sums.encode("ascii")))
    return files


def write_zip(files, out, epoch):
    """Writes the files in the order given, each with the same time and mode,
    no extra fields, and one compression level; renamed into place."""
    out = pathlib.Path(out)
    partial = out.with_name(out.name + ".partial")
    with zipfile.ZipFile(partial, "w") as archive:
        for path, data in files:
            info = zipfile.ZipInfo(path, date_time=zip_time(epoch))
            info.create_system = UNIX
            info.external_attr = FILE_MODE << 16
            info.compress_type = COMPRESSION
            archive.writestr(info, data, compresslevel=COMPRESS_LEVEL)
    os.replace(partial, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--version", "--dll32", "--dll64", "--mql", "--readme", "--out"):
        parser.add_argument(name, required=True)
    parser.add_argument("--epoch", type=int, required=True)
    args = parser.parse_args()
    readme = readme_text(pathlib.Path(args.readme).read_text(encoding="utf-8"), args.version)
    write_zip(entries(args.mql, {"dll32": args.dll32, "dll64": args.dll64}, readme), args.out, args.epoch)


if __name__ == "__main__":
    main()
