#!/usr/bin/env python3
"""Fails when a core module includes a module above it.

The order is the one core/meson.build builds in: each module may include only
itself and the modules listed before it.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
build = (root / "core" / "meson.build").read_text()
listing = re.search(r"core_modules = \[(.*?)\]", build, re.S).group(1)
order = re.findall(r"'([a-z_]+)'", listing)
rank = {name: i for i, name in enumerate(order)}

problems = []
for path in sorted((root / "core" / "src").rglob("*.[ch]pp")):
    module = path.relative_to(root / "core" / "src").parts[0]
    if module not in rank:
        continue
    for number, line in enumerate(path.read_text().splitlines(), 1):
        m = re.match(r'#include "([a-z_]+)/', line)
        if m and m.group(1) in rank and rank[m.group(1)] > rank[module]:
            problems.append(f"{path.relative_to(root)}:{number}: {module} includes {m.group(1)}")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
