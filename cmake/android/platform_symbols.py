"""What the phone's platform libraries export to a program built for one API level.

Reads the platform's symbol maps ("LIBC { global: name; # arm introduced=23 ... };")
as the platform's own stub generator does: a version block applies when its own
tags allow the architecture and level, a name when its tags do as well. Private and
platform-only blocks, and names only the platform's own modules may use (apex,
llndk, platform-only), are left out, so what remains is what every phone of that
level has. Also reads the dynamic symbols of a built library (llvm-nm), for the
libraries that have no map.
"""
import os
import re
import subprocess

ARCHES = ('arm', 'arm64', 'riscv64', 'x86', 'x86_64')
# Releases the maps name by letter.
CODENAMES = {'G': 9, 'I': 14, 'J': 16, 'J-MR1': 17, 'J-MR2': 18, 'K': 19, 'L': 21, 'L-MR1': 22,
             'M': 23, 'N': 24, 'N-MR1': 25, 'O': 26, 'O-MR1': 27, 'P': 28, 'Q': 29, 'R': 30,
             'S': 31, 'Sv2': 32, 'Tiramisu': 33, 'UpsideDownCake': 34, 'VanillaIceCream': 35}
HIDDEN_TAGS = ('apex', 'llndk', 'platform-only', 'systemapi', 'future')
LINE = re.compile(r'^\s*([^#\s;{}]+)\s*;\s*(?:#(.*))?$')
BLOCK = re.compile(r'^\s*(\w+)\s*\{\s*(?:#(.*))?$')


def api_level(text):
    if text == 'future':
        return 1 << 30
    return CODENAMES[text] if text in CODENAMES else int(text)


def tags_allow(tags, arch, api):
    """True when a block's or a name's tags let it into a stub for arch at api."""
    if any(t in HIDDEN_TAGS for t in tags):
        return False
    named = [t for t in tags if t in ARCHES]
    if named and arch not in named:
        return False
    for t in tags:
        key, _, value = t.partition('=')
        if key == 'introduced' and api < api_level(value):
            return False
        if key == 'introduced-' + arch and api < api_level(value):
            return False
    return True


def map_symbols(path, arch, api):
    """{name: kind} of the map's names at arch and api; kind is 'func', 'object' or 'weak'."""
    result = {}
    block_ok = False
    with open(path) as f:
        for raw in f:
            line = raw.rstrip('\n')
            block = BLOCK.match(line)
            if block:
                name, tags = block.group(1), (block.group(2) or '').split()
                private = name.endswith('_PRIVATE') or name.endswith('_PLATFORM')
                block_ok = not private and tags_allow(tags, arch, api)
                continue
            entry = LINE.match(line)
            if not entry or not block_ok or entry.group(1) in ('global:', 'local:', '*'):
                continue
            name, tags = entry.group(1), (entry.group(2) or '').split()
            if name.endswith(':') or not tags_allow(tags, arch, api):
                continue
            kind = 'object' if 'var' in tags else 'func'
            if 'weak' in tags:
                kind = 'weak-' + kind
            result[name] = kind
    return result


def library_symbols(nm, path):
    """{name: kind} of the symbols a built shared library defines for others."""
    out = subprocess.run([nm, '-D', '--defined-only', '--format=posix', path],
                         capture_output=True, text=True, check=True).stdout
    result = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        name, letter = fields[0], fields[1]
        name = name.split('@')[0]
        if letter in 'Tt':
            result[name] = 'func'
        elif letter in 'Ww':
            result[name] = 'weak-func'
        elif letter in 'Vv':
            result[name] = 'weak-object'
        elif letter in 'DdBbRrGgSs':
            result[name] = 'object'
    return result


# The phone's libraries a deliverable may need, by the names the phone has.
MAPPED = {'libc.so': 'libc.map.txt', 'libm.so': 'libm.map.txt', 'libdl.so': 'libdl.map.txt',
          'libandroid.so': 'libandroid.map.txt'}
DEBIAN_ANDROID_LIBS = '/usr/lib/arm-linux-gnueabihf/android'
# Debian builds libcutils without the property service, which only a phone
# has; cutils/properties.h declares property_get, and the phone's libcutils has it.
CUTILS_PROPERTY_CALLS = {'property_get': 'func'}
CXX_RUNTIME = ('usr/lib/llvm-14/lib/libc++.so.1.0', 'usr/lib/llvm-14/lib/libc++abi.so.1.0')
PHONE_LIBRARIES = tuple(MAPPED) + ('liblog.so', 'libcutils.so', 'libc++.so', 'libc++_shared.so')


def ndk_library_dir(platform_dir, api):
    return os.path.join(platform_dir, 'usr/lib/arm-linux-androideabi', str(api))


def phone_library_exports(name, platform_dir, runtime_dir, nm, arch='arm', api=21):
    """{name: kind} a phone of that level exports from the library of that name.

    platform_dir is the platform's C library folder (with maps/) or an NDK sysroot.
    """
    if name in MAPPED:
        maps = os.path.join(platform_dir, 'maps')
        if os.path.isdir(maps):
            return map_symbols(os.path.join(maps, MAPPED[name]), arch, api)
        return library_symbols(nm, os.path.join(ndk_library_dir(platform_dir, api), name))
    if name == 'liblog.so':
        return library_symbols(nm, os.path.join(DEBIAN_ANDROID_LIBS, 'liblog.so'))
    if name == 'libcutils.so':
        symbols = library_symbols(nm, os.path.join(DEBIAN_ANDROID_LIBS, 'libcutils.so'))
        symbols.update(CUTILS_PROPERTY_CALLS)
        return symbols
    if name in ('libc++.so', 'libc++_shared.so'):
        symbols = {}
        for lib in CXX_RUNTIME:
            symbols.update(library_symbols(nm, os.path.join(runtime_dir, lib)))
        if name == 'libc++_shared.so':
            # The NDK's runtime: the same library in the namespace std::__ndk1.
            symbols = {s.replace('St3__1', 'St6__ndk1'): k for s, k in symbols.items()}
        return symbols
    raise KeyError(name)
