#!/usr/bin/env python3
"""Turns an MQL source (the include or a sample) into C++ for the test runtime.

Only the syntax C++ lacks is rewritten, for the subset this project writes:
#property and input vanish (a program that assigns an input is refused, as
MQL's compiler refuses it), #include <X.mqh> names the translated include,
dynamic and fixed arrays become mql::array, MQL's 64-bit long becomes
mql_long, string literals become mql::string (so that "text" + number joins
as MQL joins it, not as pointer arithmetic), and each #import block becomes
wrappers that bind the DLL's functions by name at their first call, as the
terminal does, and call them through mql::ImportCall's checks. Everything
else (types, enums, structs, #ifdef, #define) is already C++ and passes
unchanged; string, color, datetime and the built-ins come from mql_runtime.h.

    translate_mql.py SOURCE OUTPUT [NAMESPACE [INSTALLED_NAME]]

A program is wrapped in NAMESPACE so that several programs, each with the
include, link into one test program; its GetMicrosecondCount counts from its
own start. __MQL4__ or __MQL5__ is defined for a program as the terminal's
compiler defines it: by the extension of the file it compiles, INSTALLED_NAME
where given (tools/install saves the samples as .mq4 for MQL4), else the
source's own. An include (.mqh) takes the macro of the program it is in.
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


PARAMETER = re.compile(r"(?:const\s+)?(\w+)\s*(&?)\s*(\w+)?\s*(\[\s*\])?\s*(?:=\s*(.+))?", re.S)


def import_wrapper(library, declaration):
    """One #import declaration as a C++ function that calls the bound export."""
    match = re.fullmatch(r"\s*(\w+)\s+(\w+)\s*\((.*)\)\s*;\s*", declaration, re.S)
    if not match:
        raise TranslationError(f"cannot read the import declaration: {declaration.strip()}")
    result, name, parameter_text = match.groups()
    parameters, pointer_types, steps, arguments = [], [], [], []
    stack = 0
    for index, parameter in enumerate(filter(None, (p.strip() for p in parameter_text.split(",")))):
        kind = PARAMETER.fullmatch(parameter)
        if not kind:
            raise TranslationError(f"cannot read the parameter '{parameter}' of {name}")
        mql_type, by_reference, parameter_name, is_array, default = kind.groups()
        if mql_type not in SIMPLE_TYPES:
            raise TranslationError(f"{name}: parameters of type {mql_type} cannot be passed to a DLL")
        if default is not None and (is_array or by_reference):
            raise TranslationError(f"{name}: the parameter '{parameter}' is passed by reference and takes no default")
        parameter_name = parameter_name or f"parameter{index + 1}"
        default_text = f" = {default.strip()}" if default is not None else ""
        argument = f"a{index}"
        if is_array:
            # An array passes the address of its first element.
            parameters.append(f"mql::array<{c_type(mql_type)}> &{parameter_name}")
            pointer_types.append(f"{c_type(mql_type)}*")
            steps.append(f"{c_type(mql_type)}* {argument} = call.Reply(\"{parameter_name}\", {parameter_name});")
            stack += 4
        elif mql_type == "string" and by_reference:
            # A string passes the address of its buffer.
            parameters.append(f"string &{parameter_name}")
            pointer_types.append("wchar_t*")
            steps.append(f"wchar_t* {argument} = call.Reply(\"{parameter_name}\", {parameter_name});")
            stack += 4
        elif mql_type == "string":
            parameters.append(f"string {parameter_name}{default_text}")
            pointer_types.append("const wchar_t*")
            steps.append(f"const wchar_t* {argument} = call.In(\"{parameter_name}\", {parameter_name});")
            stack += 4
        elif by_reference:
            parameters.append(f"{c_type(mql_type)} &{parameter_name}")
            pointer_types.append(f"{c_type(mql_type)}*")
            steps.append(f"{c_type(mql_type)}* {argument} = call.Reply(\"{parameter_name}\", {parameter_name});")
            stack += 4
        else:
            parameters.append(f"{c_type(mql_type)} {parameter_name}{default_text}")
            pointer_types.append(c_type(mql_type))
            steps.append(f"const {c_type(mql_type)} {argument} = call.Value(\"{parameter_name}\", {parameter_name});")
            stack += STACK_BYTES.get(mql_type, 4)
        arguments.append(argument)
    call = f"function({', '.join(arguments)})"
    if result == "void":
        finish = [f"{call};", "call.Leave();"]
    else:
        finish = [f"const {c_type(result)} result = {call};", "call.Leave();", "return result;"]
    body = "".join(f"   {line}\n" for line in steps + ["call.Enter();"] + finish)
    return (f"inline {c_type(result)} {name}({', '.join(parameters)})\n"
            f"  {{\n"
            f"   using Function = {c_type(result)}(__stdcall *)({', '.join(pointer_types)});\n"
            f"   static const Function function =\n"
            f"       reinterpret_cast<Function>(mql::ImportedFunction(\"{library}\", \"{name}\", {stack}));\n"
            f"   mql::ImportCall call(\"{name}\");\n"
            f"{body}"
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
# Adjacent string literals, which join into one.
STRING_LITERALS = re.compile(r'"(?:\\.|[^"\\])*"(?:\s*"(?:\\.|[^"\\])*")*')


def outside_literals(code, change):
    """The code with `change` applied to all but its string and character literals."""
    out, at = [], 0
    for literal in LITERAL.finditer(code):
        out += [change(code[at:literal.start()]), literal.group(0)]
        at = literal.end()
    return "".join(out + [change(code[at:])])


def wrapped_strings(code):
    """The code with each string literal as an mql::string, outside character literals."""
    out, at = [], 0
    for literal in re.finditer(r"'(?:\\.|[^'\\])*'", code):
        out += [STRING_LITERALS.sub(lambda m: f"mql::string({m.group(0)})", code[at:literal.start()]),
                literal.group(0)]
        at = literal.end()
    return "".join(out + [STRING_LITERALS.sub(lambda m: f"mql::string({m.group(0)})", code[at:])])


INPUT = re.compile(r"^\s*s?input\s+(?!group\b)\w+\s+(\w+)")
INPUT_GROUP = re.compile(r"^\s*input\s+group\b")


def assigned_input(code, inputs):
    """The input that this line of code assigns or steps, or None."""
    code = outside_literals(code, lambda text: text)
    for name in inputs:
        before = r"(?<![\w.>:])"
        if re.search(before + rf"{name}\s*(?:[-+*/%&|^]|<<|>>)?=(?!=)", code) or \
                re.search(before + rf"{name}\s*(?:\+\+|--)", code) or re.search(rf"(?:\+\+|--)\s*{name}\b", code):
            return name
    return None


def code_line(line):
    """One line of code outside directives; comments stay as written."""
    line, comment = split_comment(line)
    if INPUT_GROUP.match(line):
        return comment
    line = re.sub(r"^(\s*)s?input\s+", r"\1", line)
    line = ARRAY_PARAMETER.sub(lambda m: f"{m.group(1) or ''}mql::array<{c_type(m.group(2))}> &{m.group(3)}", line)

    def declaration(m):
        items = [f"{name}({size})" if size else name for name, size in ARRAY_ITEM.findall(m.group(3))]
        return f"{m.group(1)}mql::array<{c_type(m.group(2))}> {', '.join(items)};"

    line = ARRAY_DECLARATION.sub(declaration, line)
    line = outside_literals(line, lambda code: re.sub(r"\b(u?)long\b",
                                                      lambda m: "mql_ulong" if m.group(1) else "mql_long",
                                                      code))
    return wrapped_strings(line) + comment


def translate(source):
    lines = source.split("\n")
    out = []
    inputs = [m.group(1) for m in (INPUT.match(split_comment(line)[0]) for line in lines) if m]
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
            if not INPUT.match(line):
                assigned = assigned_input(split_comment(line)[0], inputs)
                if assigned:
                    raise TranslationError(f"line {i + 1}: '{assigned}' is an input, which a program cannot change "
                                           "(MQL refuses to compile it): copy it into a variable of its own")
            out.append(code_line(line))
        i += 1
    return "\n".join(out)


def language_macro(file_name):
    """The macro the terminal's compiler defines for a file it compiles, or None for an include."""
    return {".mq4": "__MQL4__", ".mq5": "__MQL5__"}.get(pathlib.PurePath(file_name).suffix.lower())


# Where a test includes <windows.h> before a translation, the built-ins that
# share a name with a Windows function are the MQL ones.
USING = "using namespace mql;\nusing mql::GetLastError;\nusing mql::GetTickCount;\n"


def program(body, namespace, compiled_name):
    """A translated program: its namespace, its own clock and its language's macro."""
    macro = language_macro(compiled_name)
    if macro is None:
        raise TranslationError(f"{compiled_name} is not a program (.mq4 or .mq5)")
    clock = (f"inline mql_ulong GetMicrosecondCount() {{ return mql::GetMicrosecondCount(\"{namespace}\"); }}\n")
    return ('#pragma push_macro("__MQL4__")\n#pragma push_macro("__MQL5__")\n#undef __MQL4__\n#undef __MQL5__\n'
            f"#define {macro} 1\n"
            f"namespace {namespace} {{\n{USING}{clock}{body}\n}}  // namespace {namespace}\n"
            '#pragma pop_macro("__MQL5__")\n#pragma pop_macro("__MQL4__")')


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.exit("usage: translate_mql.py SOURCE OUTPUT [NAMESPACE [INSTALLED_NAME]]")
    namespace = sys.argv[3] if len(sys.argv) > 3 else ""
    source = pathlib.Path(sys.argv[1])
    compiled_name = sys.argv[4] if len(sys.argv) > 4 else source.name
    try:
        body = translate(source.read_text(encoding="utf-8"))
        body = program(body, namespace, compiled_name) if namespace else USING + body
    except TranslationError as error:
        sys.exit(f"translate_mql.py: {source}: {error}")
    header = ('// Translated from ' + compiled_name + ' by tests/mql/runtime/translate_mql.py.\n'
              '#include "mql_runtime.h"\n#include "mql_import_call.h"\n')
    pathlib.Path(sys.argv[2]).write_text(header + body + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
