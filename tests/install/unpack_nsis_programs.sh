#!/usr/bin/env bash
# Writes every program and DLL that an NSIS installer or uninstaller carries
# (its files and the plug-ins it unpacks to load) into OUT_DIR as 1.bin,
# 2.bin, ..., in the order they are stored. For an installer made with
# SetCompressor /SOLID lzma: after the first header ("NullsoftInst", on a
# 512-byte boundary) comes one raw LZMA stream, whose content is a run of
# blocks, each a 32-bit little-endian length and as many bytes, the script's
# header first.
#   unpack_nsis_programs.sh NSIS_EXE OUT_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 NSIS_EXE OUT_DIR" >&2; exit 2; }
exe=$1
out=$2
mkdir -p "$out"

u32() { od -A n -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
# FILE's LENGTH bytes from OFFSET.
bytes() { dd if="$1" iflag=skip_bytes,count_bytes skip="$2" count="$3" bs=64K status=none; }

header=
for at in $(LC_ALL=C grep -obUa 'NullsoftInst' "$exe" | cut -d: -f1); do
  if [ $(((at - 8) % 512)) -eq 0 ]; then
    header=$((at - 8))
    break
  fi
done
[ -n "$header" ] || { echo "unpack: $exe holds no NSIS data" >&2; exit 1; }
# The header's last field counts it, the stream and a CRC-32 at the end.
stream=$((header + 28))
stream_end=$((header + $(u32 "$exe" $((header + 24))) - 4))
properties=$(od -A n -t u1 -j "$stream" -N 1 "$exe" | tr -d ' ')
dictionary=$(u32 "$exe" $((stream + 1)))
lc=$((properties % 9))
lp=$((properties / 9 % 5))
pb=$((properties / 45))
content=$out/content
# A stream without an end mark ends in "Unexpected end of input": all of it is out by then.
bytes "$exe" $((stream + 5)) $((stream_end - stream - 5)) |
  xz -dc --format=raw --lzma1=lc=$lc,lp=$lp,pb=$pb,dict=$dictionary >"$content" 2>/dev/null || true

size=$(stat -c %s "$content")
at=$((4 + $(u32 "$content" 0)))
count=0
while [ $((at + 4)) -le "$size" ]; do
  length=$(($(u32 "$content" "$at") & 0x7fffffff))
  if [ "$(bytes "$content" $((at + 4)) 2)" = MZ ]; then
    count=$((count + 1))
    bytes "$content" $((at + 4)) "$length" >"$out/$count.bin"
  fi
  at=$((at + 4 + length))
done
rm "$content"
