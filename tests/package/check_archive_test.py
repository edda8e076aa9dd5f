#!/usr/bin/env python3
"""The archive writer's fixed metadata and the layout check, on a small mql/
tree and stand-in PE images: a good archive passes and is the same bytes
whenever it is written; each fault in the table is named."""
import pathlib
import struct
import sys
import tempfile
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import check_archive  # noqa: E402
import package_archive  # noqa: E402  (put on the path by check_archive)

failures = 0
COMMIT = "0123456789abcdef0123456789abcdef01234567"


def expect(condition, what):
    global failures
    if not condition:
        failures += 1
        print(f"FAIL {what}")


def fake_pe(machine, magic, sections, commit=COMMIT, version="2.027"):
    """An MZ stub, PE headers with the given machine, magic and section names,
    and version strings naming the version and the commit."""
    offset = 0x40
    optional = struct.pack("<H", magic) + bytes(222)
    # Names longer than 8 bytes are "/N": N bytes into the string table.
    strings = b""
    table = []
    for name in sections:
        if len(name) > 8:
            table.append(f"/{4 + len(strings)}".encode("ascii"))
            strings += name.encode("ascii") + b"\0"
        else:
            table.append(name.encode("ascii"))
    strings_at = offset + 24 + len(optional) + 40 * len(sections)
    header = bytearray(offset)
    header[:2] = b"MZ"
    struct.pack_into("<I", header, 0x3C, offset)
    header += b"PE\0\0" + struct.pack("<HHIIIHH", machine, len(sections), 0, strings_at, 0, len(optional), 0x2102)
    header += optional
    for name in table:
        header += name.ljust(8, b"\0") + bytes(32)
    header += struct.pack("<I", 4 + len(strings)) + strings
    resource = (f"ProductVersion\0\0{version} (0123456789ab)\0SourceCommit\0\0{commit}\0").encode("utf-16-le")
    return bytes(header) + resource + b"ZerkaExtension.dll.debug\0"


STRIPPED = [".text", ".rsrc", ".gnu_debuglink"]
DLL32 = fake_pe(0x014C, 0x10B, STRIPPED)
DLL64 = fake_pe(0x8664, 0x20B, STRIPPED)
EPOCH = 1798957942  # 2027-01-03 06:32:22 UTC


def build(temp, name, dll32=DLL32, dll64=DLL64, edit=None, epoch=EPOCH):
    """Writes an archive of the small tree, with `edit` applied to its entries first."""
    dlls = {"dll32": temp / "a.dll", "dll64": temp / "b.dll"}
    dlls["dll32"].write_bytes(dll32)
    dlls["dll64"].write_bytes(dll64)
    files = package_archive.entries(temp / "mql", dlls, package_archive.readme_text("Zerka @VERSION@\nline\n", "2.027"))
    if edit:
        files = edit(files)
    out = temp / name
    package_archive.write_zip(files, out, epoch)
    return out


def replaced(path, data):
    return lambda files: [(p, data if p == path else d) for p, d in files]


def without(path):
    return lambda files: [(p, d) for p, d in files if p != path]


def renamed(old, new):
    return lambda files: [(new if p == old else p, d) for p, d in files]


with tempfile.TemporaryDirectory() as temp:
    temp = pathlib.Path(temp)
    for relative, text in [("Include/ZerkaExtension.mqh", '#define ZERKA_INCLUDE_VERSION     "2.027"\n'), ("Scripts/ZerkaFirst.mq5", "// first\n"),
                           ("Indicators/ZerkaNote.mq5", "// note\n"), ("Experts/ZerkaEditor.mq5", "// editor\n"),
                           ("Scripts/.hidden.mq5", "// an editor's backup\n")]:
        (temp / "mql" / relative).parent.mkdir(parents=True, exist_ok=True)
        (temp / "mql" / relative).write_text(text)

    good = build(temp, "good.zip")
    expect(check_archive.faults(good, temp / "mql", COMMIT) == [],
           f"a good archive passes: {check_archive.faults(good, temp / 'mql', COMMIT)}")
    expect(good.read_bytes() == build(temp, "again.zip").read_bytes(), "written twice, the same bytes")

    with zipfile.ZipFile(good) as archive:
        infos = archive.infolist()
        names = [info.filename for info in infos]
        expect(names == ["README.txt", "MQL4/Libraries/ZerkaExtension.dll", "MQL4/Experts/ZerkaEditor.mq4",
                         "MQL4/Include/ZerkaExtension.mqh", "MQL4/Indicators/ZerkaNote.mq4", "MQL4/Scripts/ZerkaFirst.mq4",
                         "MQL5/Libraries/ZerkaExtension.dll", "MQL5/Experts/ZerkaEditor.mq5",
                         "MQL5/Include/ZerkaExtension.mqh", "MQL5/Indicators/ZerkaNote.mq5", "MQL5/Scripts/ZerkaFirst.mq5",
                         "SHA256SUMS"], f"every file in its place, in a fixed order, hidden files left out: {names}")
        # The fixed metadata of each entry.
        for info in infos:
            row = (info.date_time, oct(info.external_attr >> 16), info.create_system, info.compress_type, info.extra)
            expect(row == ((2027, 1, 3, 6, 32, 22), "0o100644", 3, zipfile.ZIP_DEFLATED, b""),
                   f"{info.filename}: fixed time, mode, system, compression and no extra fields: {row}")
        expect(archive.read("README.txt") == b"Zerka 2.027\r\nline\r\n", "README.txt gets the version and CRLF")
        expect(archive.read("MQL4/Libraries/ZerkaExtension.dll") == DLL32, "MQL4 gets the 32-bit DLL")

    # The zip format holds even seconds from 1980 on.
    for epoch, stamp in [(0, (1980, 1, 1, 0, 0, 0)), (1798957943, (2027, 1, 3, 6, 32, 22))]:
        expect(package_archive.zip_time(epoch) == stamp, f"zip time of {epoch}: {package_archive.zip_time(epoch)}")

    def mtime_edit(path):
        """An archive whose one entry has another time than the rest."""
        out = temp / "mtime.zip"
        with zipfile.ZipFile(good) as source, zipfile.ZipFile(out, "w") as target:
            for info in source.infolist():
                data = source.read(info)
                if info.filename == path:
                    info.date_time = (2026, 12, 31, 0, 0, 0)
                target.writestr(info, data)
        return out

    cases = [
        ("DLLs swapped", lambda: build(temp, "f.zip", dll32=DLL64, dll64=DLL32), "MQL4: the DLL is not 32-bit"),
        ("debug info left in", lambda: build(temp, "f.zip", dll64=fake_pe(0x8664, 0x20B, STRIPPED + [".debug_info"])),
         "MQL5: the DLL is not stripped (.debug_info)"),
        ("no debug link", lambda: build(temp, "f.zip", dll32=fake_pe(0x014C, 0x10B, [".text"])),
         "MQL4: the DLL does not name its debug file"),
        ("another commit", lambda: build(temp, "f.zip", dll32=fake_pe(0x014C, 0x10B, STRIPPED, "f" * 40)),
         f"MQL4: the DLL's version resource names commit {'f' * 40}"),
        ("include of another version", lambda: build(temp, "f.zip", dll64=fake_pe(0x8664, 0x20B, STRIPPED, version="2.028")),
         "MQL5: the include is written for 2.027, the DLL is 2.028"),
        ("a sample missing", lambda: build(temp, "f.zip", edit=without("MQL5/Scripts/ZerkaFirst.mq5")),
         "MQL5/Scripts/ZerkaFirst.mq5: missing"),
        ("an .mq5 under MQL4", lambda: build(temp, "f.zip", edit=renamed("MQL4/Indicators/ZerkaNote.mq4",
                                                                         "MQL4/Indicators/ZerkaNote.mq5")),
         "MQL4/Indicators/ZerkaNote.mq5: not part of the layout"),
        ("a sample changed", lambda: build(temp, "f.zip", edit=replaced("MQL4/Include/ZerkaExtension.mqh", b"//\n")),
         "MQL4/Include/ZerkaExtension.mqh: differs from mql/Include/ZerkaExtension.mqh"),
        ("README with LF", lambda: build(temp, "f.zip", edit=replaced("README.txt", b"Zerka\r\nline\n")),
         "README.txt: a line does not end in CRLF"),
        ("a wrong sum", lambda: build(temp, "f.zip", edit=lambda files: replaced("MQL5/Experts/ZerkaEditor.mq5", b"x")(
            files[:-1]) + files[-1:]), "SHA256SUMS: wrong or no sum for MQL5/Experts/ZerkaEditor.mq5"),
        ("one entry's time", lambda: mtime_edit("MQL4/Scripts/ZerkaFirst.mq4"),
         "MQL4/Scripts/ZerkaFirst.mq4: time, mode or compression differs"),
    ]
    for name, make, fault in cases:
        found = check_archive.faults(make(), temp / "mql", COMMIT)
        expect(any(f.startswith(fault) for f in found), f"{name}: expected '{fault}', got {found}")

sys.exit(1 if failures else 0)
