#!/usr/bin/env python3
"""The include file's document builders write the documents of
tests/mql/documents.tsv, which tests/unit/mql_documents_test.cpp reads back
through the DLL's own readers.

The builders' structure (element names, attributes in order, the kind of
each value) is read from the include file itself; the value formatting and
the escaping are mirrored here, and the escaping table is compared with the
include's. The include's colour and packing arithmetic and its anchor
offsets are evaluated from its source against tables of expected values.

    check_mql_documents.py ROOT           compare
    check_mql_documents.py ROOT --print   print the rows the include writes
"""
import base64
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from mql_source import COLOURS, Source, split_top  # noqa: E402

INCLUDE = "mql/Include/ZerkaExtension.mqh"
DOCUMENTS = "tests/mql/documents.tsv"

ESCAPES = {"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;",
           "\r": "&#13;", "\n": "&#10;", "\t": "&#9;"}

# What each value formatter of the include must contain for the mirror below
# to hold.
PRIMITIVES = {
    "ZerkaAttr": ['" " + name + "=\\"" + ZerkaXmlEscape(value) + "\\""'],
    "ZerkaAttrInt": ["IntegerToString(value)"],
    "ZerkaAttrBool": ['value ? "true" : "false"'],
    "ZerkaAttrNumber": ["DoubleToString(value, 6)"],
    "ZerkaAttrRegional": ["value == EMPTY_VALUE", "DoubleToString(value, 8)", 'StringReplace(text, ".", '],
    "ZerkaAttrTime": ["value == 0", "TimeToString(value, TIME_DATE | TIME_SECONDS)"],
    "ZerkaAttrColor": ["ZerkaAttrInt(name, ZerkaRgb(value))"],
    "ZerkaAttrPath": ['value == ""', "ZerkaAttr(name, value)"],
    "ZerkaElement": ['"<" + name + attributes + "/>"',
                     '"<" + name + attributes + ">" + children + "</" + name + ">"'],
    "ZerkaXmlEscape": ["c >= 0x20 && c != 0xFFFE && c != 0xFFFF"],
}

# (function, arguments, result) of the include's arithmetic.
ARITHMETIC = [
    ("ZerkaRgb", (COLOURS["clrRed"],), 0xFF0000),
    ("ZerkaRgb", (0x563412,), 0x123456),
    ("ZerkaColorOfArgb", (-16776961,), COLOURS["clrBlue"]),  # 0xFF0000FF: opaque blue
    ("ZerkaColorOfArgb", (0x7F123456,), 0x563412),
    ("ZerkaTransparentKey", (COLOURS["clrNONE"],), 0),
    ("ZerkaTransparentKey", (COLOURS["clrWhite"],), -1),
    ("ZerkaTransparentKey", (0x332211,), -13426159),  # 0xFF332211: red 0x11 in byte 0
    ("ZerkaPackReportChoices", (1, 2, 3, 4), 0x04030201),
    ("ZerkaPackReportChoices", (6, 5, 4, 7), 0x07040506),
    ("ZerkaPackReportOptions", (5, True), 261),
    ("ZerkaPackReportOptions", (5, False), 5),
    ("ZerkaPackReportOptions", (300, False), 44),
    ("ZerkaHighHalf", ((500 << 16) | 300,), 500),
    ("ZerkaLowHalf", ((500 << 16) | 300,), 300),
    ("ZerkaHighHalf", (-65536,), -1),
    ("ZerkaLowHalf", (0xFFFF,), -1),
    ("ZerkaLowHalf", (0x12348000,), -32768),
]

# The note anchors' offsets from the top-left corner for a 300 x 101 note;
# 9 and 16 count as the top-left corner.
ANCHOR_OFFSETS = {0: (0, 0), 1: (0, 50), 2: (0, 101), 3: (150, 101), 4: (300, 101), 5: (300, 50), 6: (300, 0),
                  7: (150, 0), 8: (150, 50), 9: (0, 0), 16: (0, 0)}


def escape(text):
    """The include's ZerkaXmlEscape, mirrored."""
    out = []
    for c in text:
        if c in ESCAPES:
            out.append(ESCAPES[c])
        elif ord(c) >= 0x20 and c not in "\ufffe\uffff":
            out.append(c)
    return "".join(out)


class Builders:
    def __init__(self, source):
        self.source = source

    def terms(self, expression):
        """(value kind, attribute name, value expression) of `ZerkaAttr... + ...`."""
        found = []
        for term in split_top(expression, "+"):
            if term == '""':
                continue
            m = re.fullmatch(r'ZerkaAttr(\w*)\(\s*"(\w+)"\s*,\s*(.*)\)', term, flags=re.S)
            if m:
                found.append((m.group(1), m.group(2), m.group(3).strip()))
                continue
            m = re.fullmatch(r"(Zerka\w+Attrs)\(\s*\w+\s*\)", term)
            if not m:
                raise ValueError(f"an attribute term the test cannot read: {term}")
            found += self.terms(self.source.returned(m.group(1)))
        return found

    def element(self, function):
        m = re.fullmatch(r"ZerkaElement\((.*)\)", self.source.returned(function), flags=re.S)
        if not m:
            raise ValueError(f"{function} does not return one ZerkaElement")
        name, attributes, children = split_top(m.group(1), ",")
        return name.strip('"'), self.terms(attributes), children

    def defaults(self, function):
        """The attributes that function writes from ZerkaCaptureDefaults' values."""
        fields = dict(re.findall(r"options\.(\w+)\s*=\s*([^;]+);", self.source.body("ZerkaCaptureDefaults")))
        values = {}
        for _, name, expression in self.element(function)[1]:
            m = re.fullmatch(r"options\.(\w+)", expression)
            if m:
                values[name] = self.source.evaluate_text(fields[m.group(1)], {})
        return values

    def render(self, function, values, children="", decimal="."):
        name, terms, children_expression = self.element(function)
        names = [term[1] for term in terms]
        if sorted(names) != sorted(values):
            raise ValueError(f"{function} writes {names}, the case gives {sorted(values)}")
        attributes = "".join(self.attribute(kind, attr, values[attr], decimal) for kind, attr, _ in terms)
        if children_expression == '""' and children:
            raise ValueError(f"{function} writes no children")
        if not children:
            return f"<{name}{attributes}/>"
        return f"<{name}{attributes}>{children}</{name}>"

    def attribute(self, kind, name, value, decimal):
        if kind in ("Time", "Regional") and value in (None, 0):
            return ""
        if kind == "Path" and value == "":
            return ""
        text = {
            "": lambda: str(value),
            "Int": lambda: str(int(value)),
            "Bool": lambda: "true" if value else "false",
            "Number": lambda: f"{value:.6f}",
            "Regional": lambda: f"{value:.8f}".replace(".", decimal),
            "Time": lambda: value,
            "Color": lambda: str(self.source.evaluate("ZerkaRgb", value)),
            "Path": lambda: value,
        }[kind]()
        return f' {name}="{escape(text)}"'


def base64_utf8(text):
    return base64.b64encode(text.encode("utf-8")).decode("ascii")


def rows(source):
    """name -> the text of one row of documents.tsv."""
    b = Builders(source)
    c = source.constant
    marked_up = "Stop & reverse <here> \"now\", it's\r\nline two\ttab\x01 日本語 \U0001F600"
    text = b.render("ZerkaTextXml", {"Time": "2024.03.05 14:07:09", "Content": marked_up})
    untimed = b.render("ZerkaTextXml", {"Time": 0, "Content": "  spaced  "})
    texts = b.render("ZerkaTextsXml", {}, text + untimed)
    buy = b.render("ZerkaTradeXml", {"IsBuy": True, "EntryTime": "2024.03.05 09:30:00", "ExitTime": "2024.03.05 15:45:10",
                                     "EntryPrice": 1.08512, "ExitPrice": 1.08734, "ProfitInPips": "+22.2"})
    sell = b.render("ZerkaTradeXml", {"IsBuy": False, "EntryTime": "2024.03.06 01:02:03", "ExitTime": 0,
                                      "EntryPrice": 151.5, "ExitPrice": None, "ProfitInPips": "-3.5"})
    trades = b.render("ZerkaTradesXml", {}, buy + sell)
    eurusd = b.render("ZerkaTargetXml", {"Symbol": "EURUSD", "TimeframeText": "H1", "Window": 65794,
                                         "Background": c("clrWhite"), "ChartAreaHeight": 0.75,
                                         "PictureFile": "C:\\Users\\Trader\\AppData\\Roaming\\MetaQuotes\\Terminal\\1A2B"
                                                        "\\MQL5\\Files\\ZerkaPictures\\0-1-86400000\\0.bmp"}, texts)
    odd = b.render("ZerkaTargetXml", {"Symbol": "US'30\"<cash>", "TimeframeText": "M15", "Window": 2147483647,
                                      "Background": 0x3C2B1A, "ChartAreaHeight": 1.0, "PictureFile": ""})

    chart_defaults = b.defaults("ZerkaChartCaptureXml")
    grid = dict(chart_defaults, SaveMode=c("ZERKA_SINGLE_FILE_GRID"), SaveFolder="{Desktop}\\Shots\\{Symbol}",
                FileNameBase="{Symbol}_", ChartDescriptionFontName="Meiryo UI", ChartDescriptionFontSize=24.5,
                ChartDescriptionColor=c("clrRed"), PrintDescription=True, ChartViewportStart="2024.03.04 00:00:00",
                ChartViewportEnd="2024.03.06 23:00:00", DefaultChartViewTime="2024.03.06 23:00:00",
                OpenImageAfterCapture=True, ImageAppPath="C:\\Program Files\\Viewer\\view.exe",
                TextAppPath="notepad.exe", CaptureTextOnlyLongerThan=5, WaitAfterChartSizeChanged=250,
                ForceRedrawAfterChartSizeChanged=False, ShowImageCopiedToClipboardMessage=False,
                CursorTime="2024.03.05 14:07:00", PictureFileWait=2500)
    clipboard = dict(chart_defaults, SaveFolder=c("ZERKA_FOLDER_CLIPBOARD_H"))
    terminal = dict(b.defaults("ZerkaTerminalCaptureXml"), Window=1001, ChartDescriptionWindow=2002,
                    Symbol="GBPUSD", Background=c("clrBlack"), ChartAreaHeight=0.5, SaveFolder="D:\\Captures",
                    PrintDescription=True, ChartViewportStart="2024.03.05 00:00:00",
                    ChartViewportEnd="2024.03.05 20:00:00", CursorTime="2024.03.05 12:00:00")
    note = {"ImageDirectory": "C:\\Users\\Trader\\AppData\\Roaming\\MetaQuotes\\Terminal\\1A2B", "X": 500, "Y": 300,
            "Width": 300, "Height": 100, "TextColor": c("clrBlue"), "Background": c("clrLightYellow"),
            "Window": 4294967298, "Anchor": c("ZERKA_ANCHOR_BOTTOM_RIGHT"), "Font": "Arial", "FontSize": 20.5,
            "FontBold": True, "FontItalic": False, "UserText": base64_utf8("Hello\r\nWorld & <friends> \u2713")}

    def choices(date, words, splitter, trade, digits, write):
        i1 = source.evaluate("ZerkaPackReportChoices", c(date), c(words), c(splitter), c(trade))
        return f"{i1} {source.evaluate('ZerkaPackReportOptions', digits, write)}"

    return {
        "chart.defaults": b.render("ZerkaChartCaptureXml", chart_defaults),
        "chart.grid": b.render("ZerkaChartCaptureXml", grid, eurusd + odd + trades),
        "chart.clipboard": b.render("ZerkaChartCaptureXml", clipboard, odd),
        "terminal.defaults": b.render("ZerkaTerminalCaptureXml",
                                      dict(b.defaults("ZerkaTerminalCaptureXml"), Window=0, ChartDescriptionWindow=0,
                                           Symbol="", Background=0, ChartAreaHeight=1.0)),
        "terminal.whole": b.render("ZerkaTerminalCaptureXml", terminal, trades + texts),
        "note.point": b.render("ZerkaNoteXml", note),
        "note.comma": b.render("ZerkaNoteXml", dict(note, Font="Comic Sans MS", FontBold=False, FontItalic=True),
                               decimal=","),
        "choices.samples": choices("ZERKA_DATE_YMD_DOTS", "ZERKA_WORDS_BUY_SELL", "ZERKA_SPLIT_TAB",
                                   "ZERKA_TRADE_FULL", 5, True),
        "choices.japanese": choices("ZERKA_DATE_DMY_SLASHES", "ZERKA_WORDS_JAPANESE", "ZERKA_SPLIT_SEMICOLON",
                                    "ZERKA_TRADE_SYMBOL_DATE_DIRECTION_PIPS", 3, False),
        "choices.last": choices("ZERKA_DATE_REGIONAL", "ZERKA_WORDS_JAPANESE_SHORT", "ZERKA_SPLIT_IDEOGRAPHIC_SPACE",
                                "ZERKA_TRADE_SYMBOL_DATE_DIRECTION", 0, True),
    }


def check(root):
    root = pathlib.Path(root)
    source = Source((root / INCLUDE).read_text(encoding="utf-8"))
    problems = []
    if source.escapes() != ESCAPES:
        problems.append(f"ZerkaXmlEscape replaces {source.escapes()}, the test mirrors {ESCAPES}")
    for function, fragments in PRIMITIVES.items():
        body = re.sub(r"\s+", " ", source.body(function))
        problems += [f"{function} no longer contains {f}" for f in fragments if f not in body]
    for function, args, expected in ARITHMETIC:
        actual = source.evaluate(function, *args)
        if actual != expected:
            problems.append(f"{function}{args} = {actual}, expected {expected}")
    names = {v: k for k, v in source.enums.items() if k.startswith("ZERKA_ANCHOR_")}
    for anchor, expected in ANCHOR_OFFSETS.items():
        offsets = []
        for function, size in (("ZerkaAnchorOffsetX", {"width": 300}), ("ZerkaAnchorOffsetY", {"height": 101})):
            expression = source.switch_returns(function).get(names.get(anchor), "0")
            offsets.append(source.evaluate_text(expression, size))
        if tuple(offsets) != expected:
            problems.append(f"anchor {anchor}: offsets {tuple(offsets)}, expected {expected}")

    expected = {}
    for line in (root / DOCUMENTS).read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            name, _, text = line.partition("\t")
            expected[name] = text
    try:
        actual = rows(source)
    except (ValueError, KeyError) as error:
        return problems + [f"the builders cannot be read: {error}"]
    for name in sorted(set(expected) | set(actual)):
        if expected.get(name) != actual.get(name):
            problems.append(f"{name}:\n  written  {actual.get(name)}\n  expected {expected.get(name)}")
    return problems


def main(argv):
    if "--print" in argv:
        for name, text in rows(Source((pathlib.Path(argv[1]) / INCLUDE).read_text(encoding="utf-8"))).items():
            print(f"{name}\t{text}")
        return 0
    problems = check(argv[1])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
