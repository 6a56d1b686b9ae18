#!/usr/bin/env python3
"""Writes the expected cleaned output of each log given, from a plain
whole-file reading of the line rules (independent of the engine's streaming
scanner): NAME.log gives NAME.expected."""
import re
import sys


def check_sentence(candidate: bytes) -> bool:
    if len(candidate) < 5:
        return False
    star = candidate.find(b"*", len(candidate) - 5)
    if star < 0:
        return False
    digits = candidate[star + 1:star + 3].strip(bytes(range(33)))
    if not re.fullmatch(rb"[0-9A-Fa-f]{1,2}", digits):
        return False
    total = 0
    for byte in candidate[1:star]:
        total ^= byte
    return total == int(digits, 16)


def accepted(tail: bytes) -> bool:
    return len(tail) >= 10 and tail[1:2] in (b"G", b"B") and tail[6:7] == b"," and check_sentence(tail)


def sentences(data: bytes):
    # The last piece has no line end behind it and never counts.
    for line in re.split(rb"[\r\n]", data)[:-1]:
        start = line.find(b"$")
        if start < 0:
            continue
        candidate = bytes(b for b in line[start:] if 32 <= b <= 126)
        for q in range(len(candidate)):
            if candidate[q:q + 1] == b"$" and accepted(candidate[q:]):
                yield candidate[q:]
                break


for path in sys.argv[1:]:
    with open(path, "rb") as log:
        data = log.read()
    with open(re.sub(r"\.log$", ".expected", path), "wb") as out:
        out.write(b"".join(s + b"\r\n" for s in sentences(data)))
