#!/usr/bin/env bash
# check-metadata.sh vintrel.scr: the file as the host and the user see it: a
# 32-bit GUI program importing system DLLs only, its version resource and
# its application icon with a 32 x 32 and a 16 x 16 image of 16 colours.
set -euo pipefail
scr=$1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

[[ $(basename "$scr") == vintrel.scr ]] || fail "file name is $(basename "$scr")"

headers=$(i686-w64-mingw32-objdump -p "$scr")
grep -q 'Magic[[:space:]]*010b' <<<"$headers" || fail "not PE32 (32-bit)"
grep -q 'Subsystem[[:space:]]*00000002' <<<"$headers" || fail "not a Windows GUI program"
grep -q 'file format pei-i386' <<<"$headers" || fail "not x86"
allowed='^(kernel32|user32|gdi32|advapi32|msvcrt|d3d8|dinput8|ole32|shell32)\.dll$'
while read -r dll; do
  [[ ${dll,,} =~ $allowed ]] || fail "imports $dll, which is not a system DLL"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
grep -qi 'DLL Name: d3d8.dll' <<<"$headers" || fail "does not import d3d8.dll"
grep -qi 'DLL Name: dinput8.dll' <<<"$headers" || fail "does not import dinput8.dll"

# The resources, decompiled.
rc=$(i686-w64-mingw32-windres -i "$scr" -O rc)
expect_rc() { grep -Eq "$1" <<<"$rc" || fail "resource lacks: $2"; }
expect_rc '^[[:space:]]*FILEVERSION 1, ?0, ?0, ?0' "FILEVERSION 1,0,0,0"
expect_rc '^[[:space:]]*PRODUCTVERSION 1, ?0, ?0, ?0' "PRODUCTVERSION 1,0,0,0"
expect_rc '^[[:space:]]*FILEOS 0x0*4$' "FILEOS VOS__WINDOWS32 (4)"
expect_rc '^[[:space:]]*FILETYPE 0x0*1$' "FILETYPE VFT_APP"
expect_rc 'BLOCK "040904[eE]4"' "string block for language 1033, code page 1252"
expect_rc 'VALUE "Translation", 0x0*409, 1252' "translation 1033/1252"
declare -A strings=(
  [FileVersion]=1.00 [ProductVersion]=1.00 [ProductName]=SCRNSAVE:Vintrel
  [InternalName]=vintrel [OriginalFilename]=vintrel.scr)
for key in "${!strings[@]}"; do
  # windres writes the strings with their terminating \0.
  expect_rc "VALUE \"$key\", \"${strings[$key]}(\\\\0)?\"" "$key \"${strings[$key]}\""
done

# The icon group: its directory entries give width, height and colour count.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
i686-w64-mingw32-windres -i "$scr" -O res -o "$work/all.res"
python3 - "$work/all.res" <<'PY' || failures=$((failures + 1))
import struct, sys
data = open(sys.argv[1], "rb").read()
groups, icons, offset = [], {}, 0
while offset + 8 <= len(data):
    size, header = struct.unpack_from("<II", data, offset)
    def ident(at):
        if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, at + 2)[0], at + 4
        end = at
        while struct.unpack_from("<H", data, end)[0] != 0:
            end += 2
        return data[at:end].decode("utf-16le"), end + 2
    kind, at = ident(offset + 8)
    name, at = ident(at)
    body = data[offset + header: offset + header + size]
    if kind == 14:
        groups.append(body)
    elif kind == 3:
        icons[name] = body
    offset += (header + size + 3) & ~3
if len(groups) != 1:
    sys.exit("FAILED: %d icon groups, expected one" % len(groups))
_, kind, count = struct.unpack_from("<HHH", groups[0], 0)
found = set()
for i in range(count):
    w, h, colours, _, planes, bits, size, ident = struct.unpack_from("<BBBBHHIH", groups[0], 6 + 14 * i)
    image = icons.get(ident, b"")
    # The image itself (a DIB): its header's bit count decides the colours.
    bitcount = struct.unpack_from("<H", image, 14)[0] if len(image) >= 16 else 0
    found.add((w or 256, h or 256, bitcount))
expected = {(32, 32, 4), (16, 16, 4)}
if found != expected:
    sys.exit("FAILED: icon images %s, expected %s" % (sorted(found), sorted(expected)))
PY

if ((failures > 0)); then
  echo "$failures metadata check(s) failed"
  echo "$rc"
  exit 1
fi
echo "metadata as expected"
