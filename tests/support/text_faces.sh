#!/usr/bin/env bash
# Makes the faces of the text tests, without installing anything on the machine:
#   text_faces.sh DIR   writes DIR/fonts.conf, a fontconfig configuration of the machine's fonts and these:
#     - Lohit Devanagari (fonts-lohit-deva), Cantarell in its five weights and no italic (fonts-cantarell),
#       Inter as a variable font with named instances (fonts-inter-variable), fetched once into DIR;
#     - "Hollow Sans", DejaVu Sans whose glyph table is blanked (every outline empty), "Halved Sans", DejaVu
#       Sans cut short in its glyph table, and "Marred Sans", DejaVu Sans whose outlines of some
#       Cyrillic letters are overwritten, all made here from the machine's DejaVu Sans.
# A test run with FONTCONFIG_FILE=DIR/fonts.conf sees them; where the packages cannot be fetched the file
# DIR/fonts/fetched is missing and the tests that need them say so.
set -euo pipefail
. "$(dirname "$0")/unpack_debs.sh"

dir=${1:-}
if [ -z "$dir" ]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi
mkdir -p "$dir/fonts" "$dir/cache"
dir=$(cd "$dir" && pwd)

if [ ! -f "$dir/fonts/fetched" ]; then
    debs=$(mktemp -d)
    trap 'rm -rf "$debs"' EXIT
    if unpack_debs "$debs" fonts-lohit-deva fonts-cantarell fonts-inter-variable; then
        fonts="$debs/usr/share/fonts"
        mv -t "$dir/fonts" "$fonts"/truetype/lohit-devanagari/Lohit-Devanagari.ttf \
            "$fonts"/opentype/cantarell/Cantarell-*.otf "$fonts"/truetype/inter-vf/Inter-roman.var.ttf
        touch "$dir/fonts/fetched"
    else
        echo "text_faces.sh: fonts-lohit-deva, fonts-cantarell and fonts-inter-variable could not be fetched" >&2
    fi
fi

# The damaged faces: DejaVu Sans renamed (the family and PostScript names, in place, at their lengths), its
# tables laid out with the glyph table last, then the glyph table blanked or cut in half.
python3 - /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$dir/fonts" <<'PY'
import struct, sys

source, folder = sys.argv[1], sys.argv[2]
data = open(source, "rb").read()
count = struct.unpack(">H", data[4:6])[0]
tables = {}
for i in range(count):
    tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
    tables[tag] = bytearray(data[offset:offset + length])

def renamed(name, family, postscript):
    for old, new in ((b"DejaVu Sans", family), (b"DejaVuSans", postscript)):
        assert len(old) == len(new)
        name = name.replace(old, new).replace(old.decode().encode("utf-16-be"), new.decode().encode("utf-16-be"))
    return name

def write(path, family, postscript, damage):
    own = dict(tables)
    own[b"name"] = renamed(bytes(tables[b"name"]), family, postscript)
    # The directory sorted by tag, as readers search it; the glyph table's bytes last.
    order = sorted(own, key=lambda tag: (tag == b"glyf", tag))
    header = struct.pack(">IHHHH", 0x00010000, len(order), 0, 0, 0)
    offset = 12 + 16 * len(order)
    records, body = {}, b""
    for tag in order:
        table = bytes(own[tag])
        records[tag] = struct.pack(">4sIII", tag, 0, offset + len(body), len(table))
        body += table + b"\0" * (-len(table) % 4)
    directory = b"".join(records[tag] for tag in sorted(records))
    whole = header + directory + body
    glyf = offset + len(body) - len(own[b"glyf"]) - (-len(own[b"glyf"]) % 4)
    open(path, "wb").write(damage(whole, glyf, len(own[b"glyf"])))

write(folder + "/HollowSans.ttf", b"Hollow Sans", b"HollowSans",
      lambda whole, at, length: whole[:at] + b"\0" * length + whole[at + length:])
write(folder + "/HalvedSans.ttf", b"Halved Sans", b"HalvedSans",
      lambda whole, at, length: whole[:at + length // 2])

# The glyph table's bytes of glyphs 960 to 999 (Cyrillic letters, which no Latin letter is made of).
long_loca = struct.unpack(">h", tables[b"head"][50:52])[0] == 1
def glyph_at(gid):
    return (struct.unpack(">I", tables[b"loca"][4 * gid:4 * gid + 4])[0] if long_loca
            else 2 * struct.unpack(">H", tables[b"loca"][2 * gid:2 * gid + 2])[0])
first, last = glyph_at(960), glyph_at(1000)
write(folder + "/MarredSans.ttf", b"Marred Sans", b"MarredSans",
      lambda whole, at, length: whole[:at + first] + b"\xff" * (last - first) + whole[at + last:])
PY

cat >"$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>$dir/fonts</dir>
  <cachedir>$dir/cache</cachedir>
</fontconfig>
CONF
FONTCONFIG_FILE="$dir/fonts.conf" fc-cache -f "$dir/fonts"
FONTCONFIG_FILE="$dir/fonts.conf" fc-list --format '%{family[0]}|%{style[0]}|%{index}\n' | grep -E '^(Hollow|Halved|Marred|Inter|Cantarell|Lohit Devanagari)' | sort
