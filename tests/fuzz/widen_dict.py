"""Rewrites a libFuzzer dictionary of ASCII entries as UTF-16LE entries."""
import sys

with open(sys.argv[1], encoding="ascii") as source, open(sys.argv[2], "w", encoding="ascii") as target:
    for line in source:
        entry = line.strip()
        if entry.startswith('"') and entry.endswith('"'):
            target.write('"' + "".join(c + "\\x00" for c in entry[1:-1]) + '"\n')
