#!/usr/bin/env python3
"""Writes colormap/tables.cpp, the colour maps' published control points, from the data
files of a matplotlib source tree or Debian package (python3-matplotlib), which carry the
published tables: viridis, magma, inferno, plasma (van der Walt and Smith), cividis
(Nunez, Anderton and Renslow), turbo (Mikhailov) and coolwarm (Moreland's CoolWarmFloat33).
Run once by hand when a map is added; the build does not need matplotlib.
Usage: scripts/colormap-tables.py MATPLOTLIB-PACKAGE-DIR > colormap/tables.cpp"""
import ast
import sys

# name, data file, variable, what it is (shown by --help)
MAPS = [
    ("viridis", "_cm_listed.py", "_viridis_data", "perceptually uniform, purple to yellow"),
    ("turbo", "_cm_listed.py", "_turbo_data", "rainbow-like, dark blue through green to dark red"),
    ("coolwarm", "_cm.py", "_coolwarm_data", "diverging, blue to grey to red"),
    ("cividis", "_cm_listed.py", "_cividis_data", "perceptually uniform for colour-blind eyes too, blue to yellow"),
    ("inferno", "_cm_listed.py", "_inferno_data", "perceptually uniform, black through red to yellow"),
    ("magma", "_cm_listed.py", "_magma_data", "perceptually uniform, black through purple to pale yellow"),
    ("plasma", "_cm_listed.py", "_plasma_data", "perceptually uniform, blue to yellow"),
]


def literal(folder, file, variable):
    tree = ast.parse(open(f"{folder}/{file}").read())
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(getattr(t, "id", None) == variable for t in node.targets):
            return ast.literal_eval(node.value)
    raise SystemExit(f"{variable} not found in {file}")


def points(value):
    """Evenly spaced (r, g, b) control points, from a list or from segment data."""
    if isinstance(value, dict):
        xs = [p[0] for p in value["red"]]
        n = len(xs) - 1
        for channel in ("red", "green", "blue"):
            assert [p[0] for p in value[channel]] == xs
            assert all(p[1] == p[2] for p in value[channel]), "no jumps"
        assert all(abs(x - k / n) < 1e-12 for k, x in enumerate(xs)), "evenly spaced"
        return [tuple(value[c][k][1] for c in ("red", "green", "blue")) for k in range(n + 1)]
    return [tuple(p) for p in value]


def main():
    folder = sys.argv[1]
    print("// The colour maps' published control points, written by scripts/colormap-tables.py from")
    print("// matplotlib's copies of the published tables. Do not edit by hand.")
    print('#include "tables.h"')
    print()
    print("namespace tavro::colormap::tables {")
    print("namespace {")
    for name, file, variable, _ in MAPS:
        data = points(literal(folder, file, variable))
        print()
        print(f"const float k_{name}[][3] = {{")
        for r, g, b in data:
            print(f"    {{{r!r}f, {g!r}f, {b!r}f}},")
        print("};")
    print()
    print("}  // namespace")
    print()
    print("const Table kTables[] = {")
    for name, _, _, about in MAPS:
        print(f'    {{"{name}", "{about}", k_{name}, sizeof k_{name} / sizeof k_{name}[0]}},')
    print("};")
    print("const std::size_t kTableCount = sizeof kTables / sizeof kTables[0];")
    print()
    print("}  // namespace tavro::colormap::tables")


main()
