#!/usr/bin/env python3
"""Packages the commit checked out twice, in two clean clones in temporary
folders, and fails naming the first file that differs: the archive, one of
its entries (bytes or metadata), or a debug file. With --keep DIR, the first
clone's dist/ is copied there for the checks that follow.

  [JOBS=N] reproducible_test.py [--keep DIR]
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]


def git(*args, cwd=ROOT):
    return subprocess.run(["git", *args], cwd=cwd, check=True, capture_output=True, text=True).stdout.strip()


def package(commit, folder):
    git("clone", "--quiet", "--no-checkout", str(ROOT), str(folder), cwd=folder.parent)
    git("checkout", "--quiet", "--detach", commit, cwd=folder)
    result = subprocess.run(["tools/package"], cwd=folder, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"FAIL tools/package in {folder} exited {result.returncode}:\n{result.stdout}{result.stderr}")
    return folder / "dist"


def files(dist):
    return sorted(p.relative_to(dist).as_posix() for p in dist.rglob("*") if p.is_file())


def first_difference(a, b):
    """The first file under dist/ that differs between the two, or None."""
    names_a, names_b = files(a), files(b)
    if names_a != names_b:
        return f"dist/ holds different files: {names_a} and {names_b}"
    for name in names_a:
        if (a / name).read_bytes() == (b / name).read_bytes():
            continue
        if not name.endswith(".zip"):
            return f"dist/{name}"
        with zipfile.ZipFile(a / name) as first, zipfile.ZipFile(b / name) as second:
            entries_a, entries_b = first.infolist(), second.infolist()
            for x, y in zip(entries_a, entries_b):
                if x.filename != y.filename:
                    return f"dist/{name}: entry {x.filename} stands where the other has {y.filename}"
                if first.read(x) != second.read(y):
                    return f"dist/{name}: {x.filename}"
                if (x.date_time, x.external_attr, x.compress_type, x.extra) != \
                        (y.date_time, y.external_attr, y.compress_type, y.extra):
                    return f"dist/{name}: the metadata of {x.filename}"
            if len(entries_a) != len(entries_b):
                return f"dist/{name}: {len(entries_a)} entries against {len(entries_b)}"
        return f"dist/{name}: the zip's own records"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--keep")
    args = parser.parse_args()
    commit = git("rev-parse", "HEAD")
    with tempfile.TemporaryDirectory(prefix="zerka-reproducible-") as temp:
        temp = pathlib.Path(temp)
        # Different depths, so any build path left in a binary shows.
        first = package(commit, temp / "first")
        (temp / "second" / "deeper").mkdir(parents=True)
        second = package(commit, temp / "second" / "deeper" / "clone")
        difference = first_difference(first, second)
        if args.keep:
            keep = pathlib.Path(args.keep)
            shutil.rmtree(keep, ignore_errors=True)
            shutil.copytree(first, keep)
    if difference:
        print(f"FAIL commit {commit} packaged twice differs first in {difference}")
        return 1
    print(f"commit {commit[:12]} packaged twice in two clean clones: every file of dist/ byte-identical")
    return 0


if __name__ == "__main__":
    sys.exit(main())
