"""Reading the include file's plain parts: functions, #defines, enums, the
escaping table, and evaluating its one-expression functions.

No MQL compiler exists here, so the include keeps the parts the tests need in
forms these readers understand: builders as `ZerkaElement("Name", ZerkaAttr...
+ ..., children)`, the escaping as one switch, arithmetic as one `return`.
"""
import re

# Web colours the include and the tests use, as MQL's 0x00BBGGRR.
COLOURS = {"clrNONE": 0xFFFFFFFF, "clrBlack": 0x000000, "clrWhite": 0xFFFFFF, "clrRed": 0x0000FF,
           "clrBlue": 0xFF0000, "clrLightYellow": 0xE0FFFF}

CASTS = r"\((?:int|uint|long|short|ushort|color|double|datetime|Zerka\w+)\)"


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def literal_end(text, i):
    """Index of the quote that closes the string or character literal at i."""
    quote = text[i]
    i += 1
    while text[i] != quote:
        i += 2 if text[i] == "\\" else 1
    return i


def matching(text, start, opening, closing):
    """Index just past the bracket that closes the one at start."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in "\"'":
            i = literal_end(text, i)
        elif c == opening:
            depth += 1
        elif c == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    raise ValueError(f"no {closing} for the {opening} at {start}")


def split_top(text, separator):
    """Pieces of text between separators outside brackets and quotes."""
    pieces, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c in "\"'":
            i = literal_end(text, i)
        elif c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif c == separator and depth == 0:
            pieces.append(text[start:i].strip())
            start = i + 1
        i += 1
    pieces.append(text[start:].strip())
    return pieces


class Source:
    def __init__(self, text):
        self.code = strip_comments(text)
        self.functions = {}  # name -> (result type, [parameter names], body)
        for m in re.finditer(r"^(\w+)\s+(Zerka\w+)\s*\(([^)]*)\)\s*\{", self.code, flags=re.M):
            body_start = m.end() - 1
            body = self.code[body_start + 1:matching(self.code, body_start, "{", "}") - 1]
            params = [re.findall(r"(\w+)\s*(?:\[\s*\])?\s*(?:=.*)?$", p.strip())[0]
                      for p in m.group(3).split(",") if p.strip()]
            self.functions[m.group(2)] = (m.group(1), params, body)
        self.defines = {}
        for m in re.finditer(r"^#define\s+(\w+)\s+(\S+)\s*$", self.code, flags=re.M):
            value = m.group(2)
            self.defines[m.group(1)] = value[1:-1] if value.startswith('"') else int(value, 0)
        self.enums = {}
        for m in re.finditer(r"enum\s+(\w+)\s*\{(.*?)\}", self.code, flags=re.S):
            next_value = 0
            for member in split_top(m.group(2), ","):
                if not member:
                    continue
                name, _, value = (part.strip() for part in member.partition("="))
                next_value = int(value, 0) if value else next_value
                self.enums[name] = next_value
                next_value += 1

    def constant(self, name):
        for table in (self.defines, self.enums, COLOURS):
            if name in table:
                return table[name]
        raise KeyError(name)

    def body(self, function):
        return self.functions[function][2]

    def returned(self, function):
        """The expression of a function whose body is one return statement."""
        m = re.fullmatch(r"\s*return\s+(.*?);\s*", self.body(function), flags=re.S)
        if not m:
            raise ValueError(f"{function} is not one return statement")
        return m.group(1)

    def escapes(self):
        """The character -> reference table of the escaping switch."""
        table = {}
        literal = r"'((?:\\.|[^\\']))'"
        for m in re.finditer(literal + r'\s*:\s*out\s*\+=\s*"([^"]*)"\s*;\s*break\s*;', self.body("ZerkaXmlEscape")):
            char = {"\\r": "\r", "\\n": "\n", "\\t": "\t", "\\'": "'", '\\"': '"', "\\\\": "\\"}.get(m.group(1),
                                                                                                    m.group(1))
            table[char] = m.group(2)
        return table

    def switch_returns(self, function):
        """case label -> returned expression of a function made of one switch."""
        table = {}
        labels = []
        for m in re.finditer(r"case\s+(\w+)\s*:|return\s+([^;]+);", self.body(function)):
            if m.group(1):
                labels.append(m.group(1))
            else:
                for label in labels:
                    table[label] = m.group(2).strip()
                labels = []
        return table

    def evaluate(self, function, *args):
        """Calls a one-return arithmetic function with Python numbers."""
        result, params, _ = self.functions[function]
        value = eval(python_expression(self.returned(function)), {}, self.names(dict(zip(params, args))))
        if result == "int":
            value = (int(value) + 2**31) % 2**32 - 2**31
        elif result == "color":
            value = int(value) % 2**32
        return value

    def evaluate_text(self, expression, names):
        return eval(python_expression(expression), {}, self.names(names))

    def names(self, bound):
        names = dict(COLOURS)
        names.update(self.defines)
        names.update(self.enums)
        names.update(bound)
        return names


def python_expression(expression):
    """The integer arithmetic the include uses, as Python: casts dropped,
    division truncated, booleans and the conditional operator translated."""
    e = re.sub(CASTS, "", expression).replace("/", "//")
    e = re.sub(r"\btrue\b", "True", re.sub(r"\bfalse\b", "False", e))
    e = e.replace("&&", " and ").replace("||", " or ")
    return conditional(e.strip())


def conditional(e):
    """Rewrites `a ? b : c`, in every bracket level, as `(b if a else c)`."""
    out, i = "", 0
    while i < len(e):
        if e[i] == "(":
            end = matching(e, i, "(", ")")
            out += "(" + conditional(e[i + 1:end - 1]) + ")"
            i = end
        else:
            out += e[i]
            i += 1
    depth = 0
    for i, c in enumerate(out):
        depth += c == "("
        depth -= c == ")"
        if c == "?" and depth == 0:
            condition, rest = out[:i], out[i + 1:]
            colon = next(j for j, d in enumerate(rest) if d == ":" and rest[:j].count("(") == rest[:j].count(")"))
            return f"(({conditional(rest[:colon].strip())}) if ({condition.strip()}) " \
                   f"else ({conditional(rest[colon + 1:].strip())}))"
    return out
