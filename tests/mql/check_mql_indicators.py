#!/usr/bin/env python3
"""No indicator makes a call that waits for the user: an indicator runs on a
thread it must not block (the MQL4 reference forbids MessageBox and the like
in custom indicators; in MQL5 the thread is shared by every indicator of the
symbol). The note editor is such a call; it belongs in an Expert Advisor.

    check_mql_indicators.py ROOT
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from mql_source import strip_comments  # noqa: E402

# Calls that wait for the user: the include's editor and the terminal's boxes.
WAITING_CALLS = ("ZerkaEditNote", "MessageBox", "SendMail")


def problems(root):
    found = []
    for program in sorted((pathlib.Path(root) / "mql" / "Indicators").glob("*.mq5")):
        code = strip_comments(program.read_text(encoding="utf-8"))
        for call in WAITING_CALLS:
            if re.search(rf"\b{call}\s*\(", code):
                found.append(f"{program.name} calls {call}, which waits for the user: use an Expert Advisor")
    return found


def main(argv):
    found = problems(argv[1])
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
