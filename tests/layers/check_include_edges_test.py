#!/usr/bin/env python3
"""The layer check reports each kind of wrong include, in the product and in
the test tree, and passes a clean tree."""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_include_edges import check, check_tests  # noqa: E402

CASES = [
    # (file, its text, expected problem fragment or None)
    ("capture/a.cpp", '#include "settings/x.h"\n#include "core/text/utf.h"\n', None),
    ("core/text/a.cpp", '#include "host/x.h"\n', "core may not include host/x.h"),
    ("host/a.h", '#include "settings/report_format.h"\n', "host may not include settings/report_format.h"),
    ("capture/b.cpp", '#include "notes/note.h"\n', "capture may not include notes/note.h"),
    ("notes/a.cpp", '#include "settings/records.h"\n', "notes may not include settings/records.h"),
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

# The test tree: (its files, under a project root, expected problem fragment or None).
CLEAN_TESTS = {
    "src/core/image/image.h": "",
    "src/platform/win32/win32_modal.h": "",
    "tests/support/zerka_dll.h": '#include "core/image/image.h"\n#include "platform/win32/win32_modal.h"\n',
    "tests/fixtures/dll_test.h": '#include "zerka_dll.h"\n#include <gtest/gtest.h>\n',
    "tests/e2e/note_e2e_test.cpp": '#include "dll_test.h"\n#include "platform/win32/win32_modal.h"\n#include <windows.h>\n',
    "tests/mql/runtime/note_label.h": '#include "dll_test.h"\n',
    "tests/mql/runtime/note_editor_test.cpp": '#include "note_label.h"\n#include "ZerkaNoteEditor.mq5.cpp"\n',
    "tests/unit/png_writer_test.cpp": '#include "core/image/image.h"\n#include "zerka_dll.h"\n',
}
TEST_CASES = [
    ({}, None),
    # Edges back up and sideways between the test folders.
    ({"tests/support/test_text.h": '#include "dll_test.h"\n'}, "support may not include fixtures/dll_test.h"),
    ({"tests/fixtures/a.h": '#include "note_e2e_test.cpp"\n'}, "fixtures may not include e2e/note_e2e_test.cpp"),
    ({"tests/mql/runtime/a.cpp": '#include "note_e2e_test.cpp"\n'}, "mql/runtime may not include e2e/note_e2e_test.cpp"),
    ({"tests/e2e/a.cpp": '#include "note_label.h"\n'}, "e2e may not include mql/runtime/note_label.h"),
    # Into the product: the Windows tests reach the platform, nothing reaches the DLL's edge.
    ({"tests/mql/runtime/a.cpp": '#include "platform/win32/win32_modal.h"\n'},
     "mql/runtime may not include platform/win32/win32_modal.h"),
    ({"tests/unit/a.cpp": '#include "platform/win32/win32_modal.h"\n'}, "unit may not include platform/win32/win32_modal.h"),
    ({"src/dll/exports.h": "", "tests/e2e/a.cpp": '#include "dll/exports.h"\n'}, "e2e may not include dll/exports.h"),
    ({"tests/unit/a.cpp": "#include <windows.h>\n"}, "<windows.h> in a native test folder"),
    # Names that do not say which file they mean.
    ({"tests/e2e/dll_test.h": "", "tests/mql/runtime/a.cpp": '#include "dll_test.h"\n'}, "names a file in e2e and fixtures"),
    ({"tests/e2e/a.cpp": '#include "missing.h"\n'}, "resolves to no file"),
    ({"tests/e2e/a.cpp": '#include "ZerkaNote.mq5.cpp"\n'}, "resolves to no file"),
    ({"tests/gadgets/a.cpp": ""}, "no row in the test table"),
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
for planted, expected in TEST_CASES:
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in {**CLEAN_TESTS, **planted}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        problems = check_tests(root / "tests", root / "src")
        ok = (not problems) if expected is None else any(expected in p for p in problems)
        if not ok:
            failures += 1
            print(f"FAIL {sorted(planted)}: expected {expected!r}, got {problems}")
sys.exit(1 if failures else 0)
