#!/usr/bin/env python3
"""The document check passes the real include file and reports one changed
escape, attribute, value kind, default, formatter or piece of arithmetic."""
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_mql_documents as documents  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]

CASES = [
    # (text of the include replaced, replacement, fragment of the expected problem; None: no problem)
    ("", "", None),
    ('out += "&#13;"', 'out += "&#xD;"', "ZerkaXmlEscape replaces"),
    ("case '\\'': out += \"&apos;\"; break;", "", "ZerkaXmlEscape replaces"),
    ("c >= 0x20 &&", "c >= 0x01 &&", "ZerkaXmlEscape no longer contains"),
    ('ZerkaAttrNumber("ChartAreaHeight", mainAreaShare)', 'ZerkaAttrInt("ChartAreaHeight", mainAreaShare)',
     "chart.grid:"),
    ('ZerkaAttr("TimeframeText"', 'ZerkaAttr("Timeframe"', "ZerkaTargetXml writes"),
    ('+ ZerkaAttrInt("PictureFileWait", options.pictureFileWait),\n                       children);',
     ',\n                       children);', "the builders cannot be read"),
    ('+ ZerkaAttrPath("PictureFile", pictureFile)', '+ ZerkaAttr("PictureFile", pictureFile)', "chart.clipboard:"),
    ('options.fileNameBase = "ZerkaCapture-";', 'options.fileNameBase = "Zerka-";', "chart.defaults:"),
    ("options.forceRedrawAfterChartSizeChanged = true;", "options.forceRedrawAfterChartSizeChanged = false;",
     "chart.defaults:"),
    ("DoubleToString(value, 6)", "DoubleToString(value, 2)", "ZerkaAttrNumber no longer contains"),
    ("| (c & 0xFF00) |", "| (c & 0xFF) |", "ZerkaRgb"),
    ("(writeTexts ? 0x100 : 0)", "(writeTexts ? 0x200 : 0)", "ZerkaPackReportOptions"),
    ("((words & 0xFF) << 8)", "((words & 0xFF) << 16)", "ZerkaPackReportChoices"),
    ("ZERKA_WORDS_JAPANESE = 4,", "ZERKA_WORDS_JAPANESE = 3,", "choices.japanese:"),
    ("      case ZERKA_ANCHOR_TOP_CENTER:\n", "", "anchor 7"),
    ("(key & 0xFFFFFF) | 0xFF000000", "(key & 0xFFFFFF) | 0x80000000", "ZerkaTransparentKey"),
]

failures = 0
for old, new, expected in CASES:
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        for name in (documents.INCLUDE, documents.DOCUMENTS):
            (folder / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(ROOT / name, folder / name)
        include = folder / documents.INCLUDE
        text = include.read_text(encoding="utf-8")
        if old not in text:
            failures += 1
            print(f"FAIL {old!r} not found in the include")
            continue
        include.write_text(text.replace(old, new, 1), encoding="utf-8")
        problems = documents.check(folder)
    ok = (not problems) if expected is None else any(expected in p for p in problems)
    if not ok:
        failures += 1
        print(f"FAIL {old!r} -> {new!r}: expected {expected!r}, got {problems}")
sys.exit(1 if failures else 0)
