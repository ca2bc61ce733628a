#!/usr/bin/env bash
# check-metadata.sh vintrel.scr i686|x86_64: the file as the host and the
# user see it: a GUI program for the given processor (PE32 for 32-bit x86,
# PE32+ for x64) importing system DLLs only, its version resource, its
# application icon with a 32 x 32 and a 16 x 16 image of 16 colours, string 1
# (the name the Control Panel lists a saver by) and a manifest declaring it
# aware of each monitor's DPI.
set -euo pipefail
scr=$1 arch=$2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

[[ $(basename "$scr") == vintrel.scr ]] || fail "file name is $(basename "$scr")"

case $arch in
  i686) tools=i686-w64-mingw32 magic=010b format=pei-i386 kind="PE32 (32-bit x86)" ;;
  x86_64) tools=x86_64-w64-mingw32 magic=020b format=pei-x86-64 kind="PE32+ (x64)" ;;
  *) echo "no processor named $arch" >&2; exit 2 ;;
esac
headers=$("$tools-objdump" -p "$scr")
grep -q "Magic[[:space:]]*$magic" <<<"$headers" || fail "not $kind"
grep -q 'Subsystem[[:space:]]*00000002' <<<"$headers" || fail "not a Windows GUI program"
grep -q "file format $format" <<<"$headers" || fail "not $kind"
allowed='^(kernel32|user32|gdi32|advapi32|msvcrt|d3d8|dinput8|ole32|shell32)\.dll$'
while read -r dll; do
  [[ ${dll,,} =~ $allowed ]] || fail "imports $dll, which is not a system DLL"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
grep -qi 'DLL Name: d3d8.dll' <<<"$headers" || fail "does not import d3d8.dll"
grep -qi 'DLL Name: dinput8.dll' <<<"$headers" || fail "does not import dinput8.dll"

# The resources, decompiled.
rc=$("$tools-windres" -i "$scr" -O rc)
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

# From the resources themselves: the icon group (its directory entries give
# width, height and colour count), the string table and the manifest.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tools-windres" -i "$scr" -O res -o "$work/all.res"
python3 - "$work/all.res" <<'PY' || failures=$((failures + 1))
import struct, sys
import xml.etree.ElementTree as ElementTree
data = open(sys.argv[1], "rb").read()
groups, icons, strings, manifests, offset = [], {}, {}, {}, 0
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
    elif kind == 6:
        # A block of 16 strings, each its length in UTF-16 units, then them.
        at = 0
        for index in range(16):
            length = struct.unpack_from("<H", body, at)[0]
            strings[(name - 1) * 16 + index] = body[at + 2:at + 2 + 2 * length].decode("utf-16le")
            at += 2 + 2 * length
    elif kind == 24:
        manifests[name] = body
    offset += (header + size + 3) & ~3
failed = []
if strings.get(1) != "Vintrel":
    failed.append("string 1 is %r, expected 'Vintrel'" % strings.get(1))
if list(manifests) != [1]:
    failed.append("manifests %s, expected the process's own (1) alone" % sorted(manifests))
else:
    root = ElementTree.fromstring(manifests[1])
    aware = root.find(".//{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")
    awareness = root.find(".//{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
    if aware is None or aware.text.strip().lower() != "true/pm":
        failed.append("the manifest's dpiAware is not true/pm")
    if awareness is None or [a.strip() for a in awareness.text.split(",")][0] != "PerMonitorV2":
        failed.append("the manifest's dpiAwareness does not ask for PerMonitorV2 first")
if len(groups) != 1:
    sys.exit("FAILED: %s" % "; ".join(failed + ["%d icon groups, expected one" % len(groups)]))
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
    failed.append("icon images %s, expected %s" % (sorted(found), sorted(expected)))
if failed:
    sys.exit("FAILED: " + "; ".join(failed))
PY

if ((failures > 0)); then
  echo "$failures metadata check(s) failed"
  echo "$rc"
  exit 1
fi
echo "metadata as expected"
