#!/usr/bin/env python3
"""The layer check reports each kind of wrong include and passes a clean tree."""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_include_edges import check  # noqa: E402

CASES = [
    # (file, its text, expected problem fragment or None)
    ("capture/a.cpp", '#include "settings/x.h"\n#include "core/text/utf.h"\n', None),
    ("core/text/a.cpp", '#include "host/x.h"\n', "core may not include host/x.h"),
    ("host/a.h", '#include "settings/report_format.h"\n', "host may not include settings/report_format.h"),
    ("capture/b.cpp", '#include "notes/note.h"\n', "capture may not include notes/note.h"),
    ("settings/a.cpp", "#include <windows.h>\n", "<windows.h> outside platform/win32"),
    ("notes/a.cpp", "#include <GdiPlus.h>\n", "<GdiPlus.h> outside platform/win32"),
    ("platform/win32/a.cpp", '#include <windows.h>\n#include "platform/platform.h"\n#include "core/error.h"\n', None),
    ("platform/win32/b.cpp", '#include "capture/x.h"\n', "platform/win32 may not include capture/x.h"),
    ("platform/win32/c.cpp", '#include "module/module.h"\n', "platform/win32 may not include module/module.h"),
    ("platform/win32/d.cpp", '#include "host/version.h"\n', "platform/win32 may not include host/version.h"),
    ("platform/e.cpp", '#include "platform/win32/win32_text.h"\n', "platform may not include platform/win32/win32_text.h"),
    ("module/a.cpp", '#include "dll/process_module.h"\n', "module may not include dll/process_module.h"),
    ("dll/a.cpp", '#include "module/module.h"\n#include "host/version.h"\n#include "platform/win32/x.h"\n', None),
    ("dll/b.cpp", '#include "capture/x.h"\n', "dll may not include capture/x.h"),
    ("dll/c.cpp", "#include <windows.h>\n", "<windows.h> outside platform/win32"),
    ("gadgets/a.cpp", "", "no row in the layer table"),
    ("capture/c.cpp", '#include "report.h"\n', "without its folder"),
]

failures = 0
for name, text, expected in CASES:
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / name
        path.parent.mkdir(parents=True)
        path.write_text(text, encoding="utf-8")
        problems = check(pathlib.Path(folder))
        ok = (not problems) if expected is None else any(expected in p for p in problems)
        if not ok:
            failures += 1
            print(f"FAIL {name}: expected {expected!r}, got {problems}")
sys.exit(1 if failures else 0)
