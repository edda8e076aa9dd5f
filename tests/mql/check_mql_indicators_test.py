#!/usr/bin/env python3
"""The indicator check passes the real indicators and names an indicator that
opens the note editor or a box."""
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_mql_indicators as indicators  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
CASES = [
    # (code added to ZerkaNote.mq5, fragment of the expected problem; None: no problem)
    ("", None),
    ("// ZerkaEditNote(client, note) in a comment\n", None),
    ("void OnChartEvent(const int id, const long &l, const double &d, const string &s)\n"
     "  {\n   ZerkaEditNote(ZerkaClient(), shownNote);\n  }\n", "ZerkaNote.mq5 calls ZerkaEditNote"),
    ("void Ask() { MessageBox(\"Sure?\"); }\n", "ZerkaNote.mq5 calls MessageBox"),
    ("void Edit() { ZerkaNoteCommand(\"EditMultilineText\", ZerkaClient(), shownNote); }\n",
     "ZerkaNote.mq5 calls EditMultilineText"),
    ('#import "user32.dll"\nint MessageBoxW(int window, string text, string caption, int type);\n#import\n',
     "ZerkaNote.mq5 calls MessageBox"),
    ("void Ask() { MessageBoxW(0, \"Sure?\", \"Note\", 0); }\n", "ZerkaNote.mq5 calls MessageBox"),
    ('string command = "RenderMultilineText"; // not "EditMultilineText"\n', None),
]

failures = 0
for added, expected in CASES:
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        shutil.copytree(ROOT / "mql" / "Indicators", folder / "mql" / "Indicators")
        program = folder / "mql" / "Indicators" / "ZerkaNote.mq5"
        program.write_text(program.read_text(encoding="utf-8") + added, encoding="utf-8")
        found = indicators.problems(folder)
    ok = (not found) if expected is None else any(expected in p for p in found)
    if not ok:
        failures += 1
        print(f"FAIL {added!r}: expected {expected!r}, got {found}")
sys.exit(1 if failures else 0)
