#!/usr/bin/env python3
"""The MQL translator on the constructs the include and samples use, and its
refusals of what it cannot translate faithfully."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import translate_mql as t  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[3]
failures = 0


def expect(condition, what):
    global failures
    if not condition:
        failures += 1
        print(f"FAIL {what}")


# The include's imports bind with the stdcall frames the 32-bit DLL exports.
include = t.translate((ROOT / "mql/Include/ZerkaExtension.mqh").read_text(encoding="utf-8"))
expect('"QuonExtension_GetVersion", 8)' in include, "GetVersion takes 8 bytes")
expect('"lIOO0Io11o111OIOI0IO0IO1o", 92)' in include, "the command export takes 92 bytes")

CASES = [
    # (MQL, what the C++ must contain, what it must not)
    ("#property strict\nint x;", "int x;", "#property"),
    ("input string Folder = \"a\"; // Folder", "string Folder = mql::string(\"a\"); // Folder", "input"),
    ("   uchar bytes[], key[], encoded[];", "mql::array<uchar> bytes, key, encoded;", None),
    ("   int io1[1], io2[1];", "mql::array<int> io1(1), io2(1);", None),
    ("void f(const double &open[], uint &pixels[])", "const mql::array<double> &open, mql::array<uint> &pixels", None),
    ("long f(long chart) // as long as", "mql_long f(mql_long chart) // as long as", None),
    ("string s = \"a long text\";", "\"a long text\"", "mql_long"),
    ("   return pixels[i];", "return pixels[i];", "mql::array"),
    ("#include <ZerkaExtension.mqh>", '#include "ZerkaExtension.mqh.cpp"', None),
    ('#import "k.dll"\nint F(int a, double b, long c, string s, string &o, int &v[]);\n#import',
     'ImportedFunction("k.dll", "F", 32)', None),
    ('#import "k.dll"\nint F(string &o);\n#import', "wchar_t*", "const wchar_t*"),
    # Defaults and unnamed parameters, as the reference allows them in imports.
    ('#import "k.dll"\nint F(int a, int b = 5, string s = "x");\n#import', 'int b = 5, string s = "x")',
     None),
    ('#import "k.dll"\nint F(int, string &, double &[], long);\n#import', 'ImportedFunction("k.dll", "F", 20)', None),
    ('#import "k.dll"\nvoid F(int);\n#import', "call.Leave();\n  }", "return result"),
    # A number joined to a string goes through mql::string, never pointer arithmetic.
    ('Print("charts: " + n);', 'mql::string("charts: ") + n', None),
    ('string s = "a" "b";', 'mql::string("a" "b")', None),
    ("ushort c = '\"';", "'\"'", "mql::string"),
    ("input group \"Note\"\ninput int Count = 1;", "int Count = 1;", "group"),
    # Reading an input, or changing a field or a local of another name, is no write.
    ("input int Count = 1;\nvoid f() { int n = Count; note.Count = 2; Counter++; if(Count == 1) n++; }", "Count", None),
]
for mql, wanted, unwanted in CASES:
    out = t.translate(mql)
    expect(wanted in out, f"{mql!r} gives {wanted!r}, got {out!r}")
    expect(unwanted is None or unwanted not in out, f"{mql!r} keeps no {unwanted!r}: {out!r}")

for mql, reason in [('#import "k.dll"\nint F(MqlRates &r);\n#import', "cannot be passed to a DLL"),
                    ('#import "k.dll"\nint F(int a);\n', "not closed"),
                    ("#import\n", "without a library")]:
    try:
        t.translate(mql)
        expect(False, f"{mql!r} is refused")
    except t.TranslationError as error:
        expect(reason in str(error), f"{mql!r}: {error}")

for mql in ["input int Count = 1;\nvoid f() { Count = 2; }", "input int Count = 1;\nvoid f() { Count += 2; }",
            "input int Count = 1;\nvoid f() { ++Count; }", "sinput string Name = \"\";\nvoid f() { Name = \"x\"; }"]:
    try:
        t.translate(mql)
        expect(False, f"{mql!r} is refused: it writes an input")
    except t.TranslationError as error:
        expect("is an input" in str(error) and "line 2" in str(error), f"{mql!r}: {error}")

# The terminal's compiler defines the language by the extension of the file it
# compiles; an include takes its program's.
for name, macro in [("Note.mq4", "__MQL4__"), ("Note.MQ5", "__MQL5__")]:
    out = t.program("int x;", "note", name)
    expect(f"#define {macro} 1" in out and out.count("#undef") == 2, f"{name} defines {macro}: {out!r}")
    expect("mql::GetMicrosecondCount(\"note\")" in out, f"{name} has its own clock: {out!r}")
try:
    t.program("int x;", "note", "ZerkaExtension.mqh")
    expect(False, "an include is no program")
except t.TranslationError as error:
    expect("is not a program" in str(error), str(error))

sys.exit(1 if failures else 0)
