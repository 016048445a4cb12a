#!/usr/bin/env python3
"""Writes <name>.expected for every <name>.json here: the values a standard
parser reads, one line per value: path, kind and value separated by tabs.
Strings are UTF-16 code units with those outside printable ASCII (and the
backslash) as \\uXXXX; numbers are exact plain decimals without trailing
zeros. Run it after changing the samples."""
import glob
import json
import os
from decimal import Decimal


def units(s):
    b = s.encode("utf-16-le", "surrogatepass")
    return [int.from_bytes(b[i:i + 2], "little") for i in range(0, len(b), 2)]


def esc(s):
    return "".join(chr(u) if 0x20 <= u < 0x7F and u != 0x5C else "\\u%04x" % u for u in units(s))


def num(d):
    t = format(Decimal(d), "f")
    if "." in t:
        t = t.rstrip("0").rstrip(".")
    return "0" if t in ("-0", "") else t


def dump(v, path, out):
    if v is None:
        out.append(f"{path}\tnull\t")
    elif v is True or v is False:
        out.append(f"{path}\t{'true' if v else 'false'}\t")
    elif isinstance(v, str):
        out.append(f"{path}\tstring\t{esc(v)}")
    elif isinstance(v, (int, Decimal)):
        out.append(f"{path}\tnumber\t{num(v)}")
    elif isinstance(v, list):
        out.append(f"{path}\tarray\t{len(v)}")
        for i, e in enumerate(v):
            dump(e, f"{path}[{i}]", out)
    else:
        pairs = v[1]
        out.append(f"{path}\tobject\t{len(pairs)}")
        for k, e in pairs:
            dump(e, f"{path}.{esc(k)}", out)


here = os.path.dirname(os.path.abspath(__file__))
for name in sorted(glob.glob(os.path.join(here, "*.json"))):
    text = open(name, encoding="utf-8").read()
    value = json.loads(text, parse_float=Decimal, object_pairs_hook=lambda p: ("object", p))
    lines = []
    dump(value, "$", lines)
    open(name[:-5] + ".expected", "w", encoding="ascii", newline="\n").write("\n".join(lines) + "\n")
