#!/usr/bin/env python3
"""Builds core/data/tzdb.bin, the zone database carried inside the program.

The zones and links are the ones tzdata.zi of the installed tzdata package
(Debian) names; each zone's data is the package's compiled TZif file with its
32-bit block emptied (readers of version 2 and later skip that block, and the
64-bit block holds the same history), and a link shares its target's data.
Each result is read back and compared with the package's file.

Usage: make_tzdb.py [--zoneinfo DIR] [--out FILE]

Layout of the output (integers little-endian):
  "TAVTZDB1"
  u32 length, bytes           release of the tz data ("2025b")
  u32 blob count, then per blob: u32 length, TZif bytes
  u32 name count, then per name (sorted by bytes): u16 length, name bytes, u32 blob index
"""
import argparse
import datetime
import io
import os
import re
import struct
import sys
import zoneinfo

MIN_RELEASE = '2025b'


def read_names(zi_path):
    release = None
    zones, links = [], {}
    with open(zi_path, encoding='utf-8') as f:
        for line in f:
            m = re.match(r'# version (\S+)', line)
            if m:
                release = m.group(1)
            fields = line.split()
            if not fields:
                continue
            if fields[0] == 'Z':
                zones.append(fields[1])
            elif fields[0] == 'L':
                links[fields[2]] = fields[1]
    return release, zones, links


def release_key(release):
    m = re.fullmatch(r'(\d{4})([a-z]+)', release)
    if not m:
        sys.exit(f'unexpected tz release {release!r}')
    return int(m.group(1)), m.group(2)


HEADER = struct.Struct('>4s1s15x6l')


def without_v1_block(name, data):
    magic, version, *counts = HEADER.unpack_from(data)
    if magic != b'TZif' or version not in (b'2', b'3', b'4'):
        sys.exit(f'{name}: not a TZif file of version 2 or later')
    isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt = counts
    v1_len = timecnt * 5 + typecnt * 6 + charcnt + leapcnt * 8 + isstdcnt + isutcnt
    rest = data[HEADER.size + v1_len:]
    if not rest.startswith(b'TZif'):
        sys.exit(f'{name}: no 64-bit block where expected')
    # One zero type and one NUL character: the smallest 32-bit block that
    # still reads as a valid zone.
    empty = HEADER.pack(b'TZif', version, 0, 0, 0, 0, 1, 1) + bytes(7)
    return empty + rest


def sample_instants():
    # Every 10 days from 1850 to 2100, plus both sides of every day of 2024 to
    # 2026, where recent rule changes would show.
    start = datetime.datetime(1850, 1, 1, tzinfo=datetime.timezone.utc)
    end = datetime.datetime(2100, 1, 1, tzinfo=datetime.timezone.utc)
    t = start
    while t < end:
        yield t
        t += datetime.timedelta(days=10)
    t = datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone.utc)
    while t.year < 2027:
        yield t
        t += datetime.timedelta(hours=12)


def check_same(name, blob, system_path):
    ours = zoneinfo.ZoneInfo.from_file(io.BytesIO(blob), key=name)
    with open(system_path, 'rb') as f:
        theirs = zoneinfo.ZoneInfo.from_file(f, key=name)
    for t in sample_instants():
        a, b = t.astimezone(ours), t.astimezone(theirs)
        if a.utcoffset() != b.utcoffset() or a.tzname() != b.tzname():
            sys.exit(f'{name}: compiled data differs from the system at {t.isoformat()}')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--zoneinfo', default='/usr/share/zoneinfo')
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument('--out', default=os.path.join(here, '..', '..', 'core', 'data', 'tzdb.bin'))
    args = ap.parse_args()

    zi = os.path.join(args.zoneinfo, 'tzdata.zi')
    release, zones, links = read_names(zi)
    if release is None or release_key(release) < release_key(MIN_RELEASE):
        sys.exit(f'tz data {release} is older than {MIN_RELEASE}')

    names = sorted(set(zones) | set(links), key=lambda s: s.encode())
    for name in names:
        if not re.fullmatch(r'[A-Za-z0-9_+\-]+(/[A-Za-z0-9_+\-]+)*', name):
            sys.exit(f'unexpected zone name {name!r}')

    blobs, blob_index, entries = [], {}, []
    for name in names:
        target = name
        while target in links:
            target = links[target]
        path = os.path.join(args.zoneinfo, target)
        with open(path, 'rb') as f:
            blob = without_v1_block(name, f.read())
        check_same(name, blob, path)
        if blob not in blob_index:
            blob_index[blob] = len(blobs)
            blobs.append(blob)
        entries.append((name, blob_index[blob]))

    out = bytearray(b'TAVTZDB1')
    rel = release.encode()
    out += struct.pack('<I', len(rel)) + rel
    out += struct.pack('<I', len(blobs))
    for blob in blobs:
        out += struct.pack('<I', len(blob)) + blob
    out += struct.pack('<I', len(entries))
    for name, index in entries:
        raw = name.encode()
        out += struct.pack('<H', len(raw)) + raw + struct.pack('<I', index)
    with open(args.out, 'wb') as f:
        f.write(out)
    print(f'{os.path.relpath(args.out)}: tz {release}, {len(entries)} names, {len(blobs)} zones, {len(out)} bytes')


if __name__ == '__main__':
    main()
