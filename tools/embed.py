#!/usr/bin/env python3
"""Wraps a data file into an assembler file so the bytes land in .rodata.

Usage: embed.py INPUT OUTPUT.S
The symbols are tav_embed_<name>_start / _end, where <name> is the input's
file name with every character other than a letter or digit made '_'.
"""
import os
import re
import sys


def main() -> int:
    src, out = sys.argv[1], sys.argv[2]
    name = re.sub(r'[^A-Za-z0-9]', '_', os.path.basename(src))
    path = os.path.abspath(src).replace('\\', '\\\\').replace('"', '\\"')
    with open(out, 'w', encoding='utf-8') as f:
        f.write(f'''    .section .rodata.tav_embed_{name},"a",@progbits
    .balign 16
    .global tav_embed_{name}_start
    .global tav_embed_{name}_end
tav_embed_{name}_start:
    .incbin "{path}"
tav_embed_{name}_end:
    .byte 0
    .section .note.GNU-stack,"",@progbits
''')
    return 0


if __name__ == '__main__':
    sys.exit(main())
