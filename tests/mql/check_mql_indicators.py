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

# What waits for the user: the include's editor, the editor's command sent by
# name (through ZerkaNoteCommand or the DLL's export), and the boxes of the
# terminal and of Windows in any of their forms, called or imported.
WAITING = [
    ("ZerkaEditNote", re.compile(r"\bZerkaEditNote\s*\(")),
    ("EditMultilineText", re.compile(r'"EditMultilineText"')),
    ("MessageBox", re.compile(r"\bMessageBox\w*\s*\(")),
    ("SendMail", re.compile(r"\bSendMail\s*\(")),
]


def problems(root):
    found = []
    for program in sorted((pathlib.Path(root) / "mql" / "Indicators").glob("*.mq5")):
        code = strip_comments(program.read_text(encoding="utf-8"))
        for name, pattern in WAITING:
            if pattern.search(code):
                found.append(f"{program.name} calls {name}, which waits for the user: use an Expert Advisor")
    return found


def main(argv):
    found = problems(argv[1])
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
