#!/usr/bin/env python3
"""Turns an MQL source (the include or a sample) into C++ for the test runtime.

Only the syntax C++ lacks is rewritten, for the subset this project writes:
#property and input vanish, #include <X.mqh> names the translated include,
dynamic and fixed arrays become mql::array, MQL's 64-bit long becomes
mql_long, and each #import block becomes wrappers that bind the DLL's
functions by name at their first call, as the terminal does. Everything else
(types, enums, structs, #ifdef, #define) is already C++ and passes unchanged;
string, color, datetime and the built-ins come from mql_runtime.h.

    translate_mql.py SOURCE OUTPUT [NAMESPACE]

A program is wrapped in NAMESPACE so that several programs, each with the
include, link into one test program.
"""
import pathlib
import re
import sys

# Sizes on the 32-bit stack, which give the stdcall decoration's @N.
STACK_BYTES = {"double": 8, "long": 8, "ulong": 8, "datetime": 8}
SIMPLE_TYPES = {"bool", "char", "uchar", "short", "ushort", "int", "uint", "long", "ulong", "double", "float",
                "color", "datetime", "string"}


class TranslationError(Exception):
    pass


def c_type(mql_type):
    return {"long": "mql_long", "ulong": "mql_ulong"}.get(mql_type, mql_type)


def import_wrapper(library, declaration):
    """One #import declaration as a C++ function that calls the bound export."""
    match = re.fullmatch(r"\s*(\w+)\s+(\w+)\s*\((.*)\)\s*;\s*", declaration, re.S)
    if not match:
        raise TranslationError(f"cannot read the import declaration: {declaration.strip()}")
    result, name, parameter_text = match.groups()
    parameters, pointer_types, arguments = [], [], []
    stack = 0
    for parameter in filter(None, (p.strip() for p in parameter_text.split(","))):
        kind = re.fullmatch(r"(?:const\s+)?(\w+)\s*(&?)\s*(\w+)\s*(\[\s*\])?", parameter)
        if not kind:
            raise TranslationError(f"cannot read the parameter '{parameter}' of {name}")
        mql_type, by_reference, parameter_name, is_array = kind.groups()
        if mql_type not in SIMPLE_TYPES:
            raise TranslationError(f"{name}: parameters of type {mql_type} cannot be passed to a DLL")
        if is_array:
            # An array passes the address of its first element.
            parameters.append(f"mql::array<{c_type(mql_type)}> &{parameter_name}")
            pointer_types.append(f"{c_type(mql_type)}*")
            arguments.append(f"{parameter_name}.data()")
            stack += 4
        elif mql_type == "string":
            # A string passes the address of its buffer, by value or by reference.
            parameters.append(f"string {'&' if by_reference else ''}{parameter_name}")
            pointer_types.append("wchar_t*" if by_reference else "const wchar_t*")
            arguments.append(f"mql::StringBuffer({parameter_name})")
            stack += 4
        elif by_reference:
            parameters.append(f"{c_type(mql_type)} &{parameter_name}")
            pointer_types.append(f"{c_type(mql_type)}*")
            arguments.append(f"&{parameter_name}")
            stack += 4
        else:
            parameters.append(f"{c_type(mql_type)} {parameter_name}")
            pointer_types.append(c_type(mql_type))
            arguments.append(parameter_name)
            stack += STACK_BYTES.get(mql_type, 4)
    return (f"inline {c_type(result)} {name}({', '.join(parameters)})\n"
            f"  {{\n"
            f"   using Function = {c_type(result)}(__stdcall *)({', '.join(pointer_types)});\n"
            f"   static const Function function =\n"
            f"       reinterpret_cast<Function>(mql::ImportedFunction(\"{library}\", \"{name}\", {stack}));\n"
            f"   return function({', '.join(arguments)});\n"
            f"  }}\n")


ARRAY_PARAMETER = re.compile(r"(\bconst\s+)?\b(\w+)\s*&\s*(\w+)\s*\[\s*\]")
ARRAY_ITEM = re.compile(r"(\w+)\s*\[\s*(\w*)\s*\]")
ARRAY_DECLARATION = re.compile(
    r"^(\s*)(?!return\b)(\w+)\s+(\w+\s*\[\s*\w*\s*\](?:\s*,\s*\w+\s*\[\s*\w*\s*\])*)\s*;")


def split_comment(line):
    """The code of a line and its // comment, outside string and character literals."""
    quote = None
    for i, c in enumerate(line):
        if quote:
            if c == "\\":
                continue
            if c == quote and line[i - 1] != "\\":
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i):
            return line[:i], line[i:]
    return line, ""


LITERAL = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')


def outside_literals(code, change):
    """The code with `change` applied to all but its string and character literals."""
    out, at = [], 0
    for literal in LITERAL.finditer(code):
        out += [change(code[at:literal.start()]), literal.group(0)]
        at = literal.end()
    return "".join(out + [change(code[at:])])


def code_line(line):
    """One line of code outside directives; comments stay as written."""
    line, comment = split_comment(line)
    line = re.sub(r"^(\s*)input\s+", r"\1", line)
    line = ARRAY_PARAMETER.sub(lambda m: f"{m.group(1) or ''}mql::array<{c_type(m.group(2))}> &{m.group(3)}", line)

    def declaration(m):
        items = [f"{name}({size})" if size else name for name, size in ARRAY_ITEM.findall(m.group(3))]
        return f"{m.group(1)}mql::array<{c_type(m.group(2))}> {', '.join(items)};"

    line = ARRAY_DECLARATION.sub(declaration, line)
    return outside_literals(line, lambda code: re.sub(r"\b(u?)long\b",
                                                      lambda m: "mql_ulong" if m.group(1) else "mql_long",
                                                      code)) + comment


def translate(source):
    lines = source.split("\n")
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        directive = line.strip()
        if directive.startswith("#property"):
            out.append("")
        elif directive.startswith("#include"):
            included = re.fullmatch(r'#include\s*[<"]([^>"]+)[>"]', directive)
            if not included:
                raise TranslationError(f"line {i + 1}: cannot read {directive}")
            out.append(f'#include "{pathlib.PurePath(included.group(1)).name}.cpp"')
        elif directive.startswith("#import"):
            library = re.fullmatch(r'#import\s+"([^"]+)"', directive)
            if not library:
                raise TranslationError(f"line {i + 1}: an #import without a library")
            block = []
            i += 1
            while i < len(lines) and lines[i].strip() != "#import":
                block.append(lines[i])
                i += 1
            if i == len(lines):
                raise TranslationError(f"the #import of {library.group(1)} is not closed")
            declarations = re.sub(r"//[^\n]*", "", "\n".join(block)).split(";")
            for declaration in declarations:
                if declaration.strip():
                    out.append(import_wrapper(library.group(1), declaration + ";"))
        elif directive.startswith("#"):
            out.append(line)
        else:
            out.append(code_line(line))
        i += 1
    return "\n".join(out)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: translate_mql.py SOURCE OUTPUT [NAMESPACE]")
    namespace = sys.argv[3] if len(sys.argv) == 4 else ""
    source = pathlib.Path(sys.argv[1])
    try:
        body = translate(source.read_text(encoding="utf-8"))
    except TranslationError as error:
        sys.exit(f"translate_mql.py: {source}: {error}")
    header = ('// Translated from ' + source.name + ' by tests/mql/runtime/translate_mql.py.\n'
              '#include "mql_runtime.h"\n')
    if namespace:
        body = f"namespace {namespace} {{\nusing namespace mql;\n{body}\n}}  // namespace {namespace}"
    else:
        body = "using namespace mql;\n" + body
    pathlib.Path(sys.argv[2]).write_text(header + body + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
