#!/usr/bin/env python3
"""Writes the seed archives of the unzip target into corpus/unzip/ (run from fuzz/)."""
import zipfile

STORED, DEFLATED = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED


# Source archives name their commit in the comment; without one nothing is unpacked.
COMMIT = b'8c1f0e6b9d2a4c7e5f3b1a9d8e7c6b5a4f3e2d1c'


def make(name, entries, comment=COMMIT, compress=STORED):
    with zipfile.ZipFile('corpus/unzip/' + name, 'w', compress) as z:
        for entry in entries:
            path, data, mode = entry if len(entry) == 3 else (entry[0], entry[1], 0o100644)
            info = zipfile.ZipInfo(path, date_time=(2024, 1, 1, 0, 0, 0))
            info.create_system = 3  # Unix: the mode is in the high half of the attributes
            info.external_attr = mode << 16
            info.compress_type = compress
            z.writestr(info, data)
        z.comment = comment


make('plain.zip', [('top/', b'', 0o40755), ('top/a.txt', b'hello\n'),
                   ('top/sub/run.sh', b'#!/bin/sh\n', 0o100755)])
make('deflate.zip', [('top/x', b'a' * 2000), ('top/y/', b'', 0o40755)], compress=DEFLATED)
make('traversal.zip', [('top/ok', b'1'), ('top/../../evil', b'2')])
make('absolute.zip', [('top//etc/x', b'1'), ('top/a/../../b', b'2')])
make('link.zip', [('top/l', b'/etc/passwd', 0o120777), ('top/l/x', b'1')])
make('backslash.zip', [('top/a\\..\\..\\b', b'1'), ('top/c:/d', b'2')])
make('two-workers.zip', [('t/d%d/f' % i, b'') for i in range(70)])
# Names that meet the links the target places in the folder before each archive.
make('links.zip', [('top/gamedata/save.dat', b'1'), ('top/AUD.EXE', b'2', 0o100755),
                   ('top/readme.txt', b'3'), ('top/up/x', b'4'), ('top/dangling', b'5')])
make('links-workers.zip', [('top/gamedata/f%d' % i, b'x') for i in range(40)] +
     [('top/up/g%d' % i, b'y') for i in range(40)])
