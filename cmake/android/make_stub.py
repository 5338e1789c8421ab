#!/usr/bin/env python3
"""Writes the assembly of a stub of one of the phone's libraries: one empty
definition per name the phone's library exports at the API level.

Usage: make_stub.py OUT.S NAME PLATFORM_DIR RUNTIME_DIR LLVM_NM API

A program links against the stub as against the phone's library: the linker sees
which names exist, the program records the library's name, and at run time the
phone's own library answers. Names are left unversioned: loaders before API 23
know no versions, and later ones bind an unversioned reference to the default.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import platform_symbols  # noqa: E402


def definitions(symbols, kind, section, body):
    lines = ['\t' + section]
    for name in sorted(s for s, k in symbols.items() if k.endswith(kind)):
        binding = '.weak' if symbols[name].startswith('weak-') else '.globl'
        lines += ['\t%s "%s"' % (binding, name), '\t.type "%s", %%%s' % (name, kind)]
        if kind == 'object':
            lines.append('\t.size "%s", 4' % name)
        lines += ['"%s":' % name, '\t' + body]
    return lines


def stub_assembly(symbols):
    lines = ['\t.syntax unified']
    lines += definitions(symbols, 'function', '.text', 'bx lr')
    lines += definitions(symbols, 'object', '.data', '.long 0')
    lines.append('\t.section .note.GNU-stack,"",%progbits')
    return '\n'.join(lines) + '\n'


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ('-h', '--help'):
        print(__doc__.strip())
        return 0
    if len(sys.argv) != 7:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    out, name, platform_dir, runtime_dir, nm, api = sys.argv[1:]
    symbols = platform_symbols.phone_library_exports(name, platform_dir, runtime_dir, nm, 'arm', int(api))
    symbols = {s: k.replace('func', 'function') for s, k in symbols.items()}
    text = stub_assembly(symbols)
    if not os.path.exists(out) or open(out).read() != text:
        with open(out, 'w') as f:
            f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
