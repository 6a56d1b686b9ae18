#!/usr/bin/env bash
# Fails when a Windows executable holds an aligned 256- or 512-bit move to or
# from a stack slot. The Windows ABI aligns the stack to 16 bytes only, so
# such a move (a spill of a ymm or zmm register) faults on real Windows on
# about half of the runs, and never under Wine, whose stacks happen to be
# aligned; only the executables themselves can show it. The Windows build's
# compiler (Debian's gcc-mingw-w64) spills with unaligned moves.
#   scripts/check-wide-stack-moves.sh BUILD_DIR   (every .exe below it)
set -euo pipefail
build=$1
mapfile -t executables < <(find "$build" -name '*.exe' -type f -not -path '*/CMakeFiles/*' | sort)
[ "${#executables[@]}" -gt 0 ] || { echo "no .exe below $build" >&2; exit 1; }

# Aligned moves (vmovdqa, vmovdqa32/64, vmovaps/pd and the non-temporal
# ones) of a ymm or zmm register with an address based on rsp or rbp.
aligned='vmov(dqa(32|64)?|ap[sd]|nt(dqa?|p[sd]))[[:space:]].*%[yz]mm'
stack='\(%r[sb]p[,)]'
failed=0
for exe in "${executables[@]}"; do
  disassembly=$(x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$exe")
  wide=$(grep -cE 'v[a-z0-9]+[[:space:]].*%[yz]mm' <<<"$disassembly" || true)
  found=$(grep -E "$aligned" <<<"$disassembly" | grep -E "$stack" || true)
  if [ -n "$found" ]; then
    echo "$exe: aligned wide moves with the stack:" >&2
    head -n 20 <<<"$found" >&2
    failed=1
  else
    echo "$exe: $wide wide-register instructions, no aligned wide move with the stack"
  fi
done
exit "$failed"
