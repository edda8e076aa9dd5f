#!/usr/bin/env python3
"""tools/install against fake terminal data folders under a fake Wine prefix:
the DLL by the MQL4 or MQL5 folder, the dry run, the choice from the list,
files the user changed, the DLL built when a fresh clone has none, and an
install from the archive tools/package makes."""
import os
import pathlib
import shutil
import stat
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
INSTALL = ROOT / "tools" / "install"
SAMPLES = sorted(p.stem for p in (ROOT / "mql" / "Scripts").glob("*.mq5"))
sys.path.insert(0, str(ROOT / "tools"))
import package_archive  # noqa: E402

failures = 0


def expect(condition, what):
    global failures
    if not condition:
        failures += 1
        print(f"FAIL {what}")


def installed(language, extension):
    """Paths below MQL4 or MQL5 that an install puts there: the DLL and every
    file of mql/, laid out as in the archive."""
    return (["Libraries/ZerkaExtension.dll"]
            + [package_archive.placed_name(p, extension) for p in package_archive.mql_files(ROOT / "mql")])


def tree(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file())


with tempfile.TemporaryDirectory() as temp:
    temp = pathlib.Path(temp)
    prefix = temp / "prefix"
    terminals = prefix / "drive_c/users/trader/AppData/Roaming/MetaQuotes/Terminal"
    mt4 = terminals / "A1B2C3"
    mt5 = terminals / "D4E5F6"
    portable = prefix / "drive_c/Program Files/Portable Terminal"
    for folder in (mt4 / "MQL4", mt5 / "MQL5", portable / "MQL5", terminals / "Common" / "Files"):
        folder.mkdir(parents=True)
    dll32, dll64 = temp / "dll32.dll", temp / "dll64.dll"
    dll32.write_bytes(b"32-bit DLL, first build")
    dll64.write_bytes(b"64-bit DLL")
    env = dict(os.environ, WINEPREFIX=str(prefix), ZERKA_WIN32_DLL=str(dll32), ZERKA_WIN64_DLL=str(dll64))

    def run(*args, stdin="", extra=None):
        return subprocess.run([str(INSTALL), *map(str, args)], input=stdin, capture_output=True, text=True,
                              env=dict(env, **(extra or {})))

    # A dry run says what it would copy where, and copies nothing.
    before = tree(prefix)
    result = run("--dry-run", mt4)
    expect(result.returncode == 0, f"dry run exits 0: {result.stderr}")
    for path in installed("MQL4", "mq4"):
        expect(f"would copy  {mt4 / 'MQL4' / path} (new)" in result.stdout, f"dry run names {path}")
    expect(tree(prefix) == before, "dry run leaves the data folders alone")

    # A real install: the 32-bit DLL and .mq4 programs into MQL4, and a manifest.
    result = run(mt4)
    expect(result.returncode == 0, f"install exits 0: {result.stderr}")
    expect(tree(mt4) == sorted(f"MQL4/{p}" for p in installed("MQL4", "mq4") + ["Libraries/ZerkaExtension.installed"]),
           f"MQL4 holds what was installed: {tree(mt4)}")
    expect((mt4 / "MQL4/Libraries/ZerkaExtension.dll").read_bytes() == dll32.read_bytes(), "MQL4 gets the 32-bit DLL")
    sample = mt4 / f"MQL4/Scripts/{SAMPLES[0]}.mq4"
    expect(sample.read_bytes() == (ROOT / f"mql/Scripts/{SAMPLES[0]}.mq5").read_bytes(), "samples copied unchanged")

    result = run(mt4)
    expect(result.stdout.count("up to date") == len(installed("MQL4", "mq4")), f"second run changes nothing:\n{result.stdout}")

    # A new build replaces the DLL; a sample the user edited is kept, and said so.
    dll32.write_bytes(b"32-bit DLL, second build")
    sample.write_text("// my own version\n")
    dry = run("--dry-run", mt4)
    expect(f"would copy  {mt4 / 'MQL4/Libraries/ZerkaExtension.dll'} (update)" in dry.stdout, "dry run: DLL update")
    expect(f"KEPT        {sample}" in dry.stdout, f"dry run names the edited sample as kept:\n{dry.stdout}")
    result = run(mt4)
    expect((mt4 / "MQL4/Libraries/ZerkaExtension.dll").read_bytes() == dll32.read_bytes(), "the DLL is updated")
    expect(sample.read_text() == "// my own version\n", "the edited sample is not overwritten")
    expect(f"KEPT        {sample}" in result.stdout and "1 file(s) kept" in result.stdout,
           f"the install names the kept sample:\n{result.stdout}")
    result = run(mt4)
    expect(f"KEPT        {sample}" in result.stdout, "the edited sample stays kept on the next run")

    # --force replaces it and keeps the user's version beside it.
    result = run("--force", mt4)
    expect(sample.read_bytes() == (ROOT / f"mql/Scripts/{SAMPLES[0]}.mq5").read_bytes(), "--force replaces")
    expect(pathlib.Path(f"{sample}.bak").read_text() == "// my own version\n", "--force keeps the old one as .bak")

    # A file the installer never put there counts as the user's.
    (portable / "MQL5/Include").mkdir(parents=True)
    (portable / "MQL5/Include/ZerkaExtension.mqh").write_text("// older copy\n")

    # Without a folder: the data folders under the prefix are listed and one is chosen.
    result = run(stdin="2\n")
    listed = [line.strip() for line in result.stderr.splitlines() if line.strip()[:2] in ("1)", "2)", "3)", "4)")]
    expect(listed == [f"1) {mt4}", f"2) {mt5}", f"3) {portable}"], f"the data folders are listed: {result.stderr}")
    expect(result.returncode == 0, f"install into the chosen folder exits 0: {result.stderr}")
    expect((mt5 / "MQL5/Libraries/ZerkaExtension.dll").read_bytes() == dll64.read_bytes(), "MQL5 gets the 64-bit DLL")
    expect(all((mt5 / "MQL5" / p).is_file() for p in installed("MQL5", "mq5")), "MQL5 gets .mq5 programs")
    result = run(portable)
    expect((portable / "MQL5/Include/ZerkaExtension.mqh").read_text() == "// older copy\n"
           and "KEPT" in result.stdout, "a file not put there by the installer is kept")

    # Refusals: a bad choice, a folder without MQL4 or MQL5, a prefix without terminals, a DLL not built.
    for name, args, stdin, extra, message in [
        ("bad choice", [], "9\n", None, "no folder chosen"),
        ("not a data folder", [terminals / "Common"], "", None, "neither MQL4 nor MQL5"),
        ("no terminals", [], "", {"WINEPREFIX": str(temp / "empty")}, "no terminal data folder"),
        ("named DLL missing", [mt5], "", {"ZERKA_WIN64_DLL": str(temp / "missing.dll")}, "missing.dll is missing"),
    ]:
        before = tree(prefix)
        result = run(*args, stdin=stdin, extra=extra)
        expect(result.returncode != 0 and message in result.stderr, f"{name}: {result.returncode} {result.stderr}")
        expect(tree(prefix) == before, f"{name}: nothing copied")

    # A fresh clone has no DLL: the install builds it with the terminal's preset
    # first and says so. A stand-in cmake records the calls and "builds".
    clone = temp / "clone"
    shutil.copytree(ROOT / "mql", clone / "mql")
    (clone / "tools").mkdir()
    shutil.copy(INSTALL, clone / "tools" / "install")
    fake_bin = temp / "bin"
    fake_bin.mkdir()
    calls = temp / "calls"

    def script(path, text):
        path.write_text("#!/bin/sh\n" + text)
        path.chmod(path.stat().st_mode | stat.S_IXUSR)

    script(clone / "tools" / "bootstrap", 'echo bootstrap >> "$CALLS"\n')
    script(fake_bin / "cmake", 'echo "cmake $*" >> "$CALLS"\n'
                               '[ -z "$FAIL_BUILD" ] || exit 1\n'
                               'if [ "$1" = --build ]; then mkdir -p "build/$3/bin"; echo "built $3" > "build/$3/bin/ZerkaExtension.dll"; fi\n')
    fresh = terminals / "F7E8D9"
    (fresh / "MQL5").mkdir(parents=True)
    clean = {k: v for k, v in env.items() if k not in ("ZERKA_WIN32_DLL", "ZERKA_WIN64_DLL")}
    clean.update(PATH=f"{fake_bin}:{os.environ['PATH']}", CALLS=str(calls))

    def run_clone(*args, extra=None):
        if calls.exists():
            calls.unlink()
        result = subprocess.run([str(clone / "tools" / "install"), *map(str, args)], capture_output=True, text=True,
                                env=dict(clean, **(extra or {})))
        return result, calls.read_text().splitlines() if calls.exists() else []

    before = tree(prefix)
    result, made = run_clone("--dry-run", fresh)
    expect(result.returncode == 0, f"dry run in a fresh clone exits 0: {result.returncode} {result.stderr}")
    expect("would build" in result.stdout and "(preset win64, as tools/demo does)" in result.stdout
           and f"would copy  {fresh / 'MQL5/Libraries/ZerkaExtension.dll'} (once built)" in result.stdout,
           f"it says it would build the DLL, then copy it:\n{result.stdout}")
    for path in installed("MQL5", "mq5")[1:]:
        expect(f"would copy  {fresh / 'MQL5' / path} (new)" in result.stdout, f"fresh dry run names {path}")
    expect(made == [] and tree(prefix) == before, f"the dry run builds and copies nothing: {made}")

    result, made = run_clone(fresh, extra={"FAIL_BUILD": "1"})
    expect(result.returncode != 0 and "failed" in result.stderr, f"a failed build stops: {result.stderr}")
    expect(tree(prefix) == before, "a failed build copies nothing")

    result, made = run_clone(fresh)
    expect(result.returncode == 0, f"install from a fresh clone exits 0: {result.stderr}")
    expect("ZerkaExtension.dll is missing: building it (preset win64" in result.stdout,
           f"the install says it builds:\n{result.stdout}")
    expect(made[:2] == ["bootstrap", "cmake --preset win64"] and len(made) == 3
           and made[2].startswith("cmake --build --preset win64") and made[2].endswith("--target ZerkaExtension"),
           f"the preset build of tools/demo: {made}")
    expect((fresh / "MQL5/Libraries/ZerkaExtension.dll").read_text() == "built win64\n",
           "the DLL just built is installed")
    expect(all((fresh / "MQL5" / p).is_file() for p in installed("MQL5", "mq5")), "with the include and programs")
    result, made = run_clone(fresh)
    expect(made == [], f"a built DLL is not built again: {made}")

    # From an archive made by tools/package: its MQL4 tree as it is, after its sums are checked.
    archive_dlls = {"dll32": temp / "archive32.dll", "dll64": temp / "archive64.dll"}
    archive_dlls["dll32"].write_bytes(b"32-bit DLL from the archive")
    archive_dlls["dll64"].write_bytes(b"64-bit DLL from the archive")
    files = package_archive.entries(ROOT / "mql", archive_dlls, b"readme\r\n")
    archive = temp / "ZerkaExtension-2.027.zip"
    package_archive.write_zip(files, archive, 1798957942)
    from_archive = terminals / "A9B8C7"
    (from_archive / "MQL4").mkdir(parents=True)
    result = run("--from", archive, from_archive, extra={"ZERKA_WIN32_DLL": str(temp / "not-built.dll")})
    expect(result.returncode == 0, f"install from the archive exits 0: {result.stderr}")
    mql4 = sorted(path[len("MQL4/"):] for path, _ in files if path.startswith("MQL4/"))
    expect(tree(from_archive) == sorted(f"MQL4/{p}" for p in mql4 + ["Libraries/ZerkaExtension.installed"]),
           f"MQL4 holds the archive's MQL4 tree: {tree(from_archive)}")
    expect((from_archive / "MQL4/Libraries/ZerkaExtension.dll").read_bytes() == b"32-bit DLL from the archive",
           "the archive's 32-bit DLL, not this tree's")
    result = run("--from", archive, from_archive)
    expect(result.stdout.count("up to date") == len(mql4), f"a second install from it changes nothing:\n{result.stdout}")

    # A damaged download, or a file that is no archive, is refused before anything is copied.
    damaged = temp / "damaged.zip"
    package_archive.write_zip([(p, b"changed" if p.endswith(".dll") else d) for p, d in files], damaged, 1798957942)
    (temp / "not-a-zip.zip").write_text("html error page")
    for name, source, message in [("damaged", damaged, "does not match its SHA256SUMS"),
                                  ("no archive", temp / "not-a-zip.zip", "is not an archive made by tools/package")]:
        before = tree(prefix)
        result = run("--from", source, mt5)
        expect(result.returncode != 0 and message in result.stderr, f"{name}: {result.returncode} {result.stderr}")
        expect(tree(prefix) == before, f"{name}: nothing copied")

sys.exit(1 if failures else 0)
