#!/usr/bin/env bash
# Makes a desktop's fonts for the window tests, without installing anything on the machine:
#   desktop_face.sh DIR   writes DIR/fonts.conf, a fontconfig configuration of the machine's fonts and those of
#                         fonts-noto-core and fonts-cantarell (fetched once into DIR), with full hinting
# A desktop with these packages draws its windows in Noto Sans, as a Debian desktop does. A test run with
# FONTCONFIG_FILE=DIR/fonts.conf sees that desktop; its windows must still stand where they stand on a bare one.
# Where the packages cannot be fetched (no network), the desktop's face is URW Gothic, which setup installs and
# which is as far from the program's own face.
set -euo pipefail
. "$(dirname "$0")/unpack_debs.sh"

dir=${1:-}
if [ -z "$dir" ]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi
mkdir -p "$dir/fonts" "$dir/cache"
dir=$(cd "$dir" && pwd)

prefer=""
if [ ! -f "$dir/fonts/fetched" ]; then
    debs=$(mktemp -d)
    trap 'rm -rf "$debs"' EXIT
    if unpack_debs "$debs" fonts-noto-core fonts-cantarell; then
        find "$debs/usr/share/fonts" -type f \( -name '*.ttf' -o -name '*.otf' \) -exec mv -t "$dir/fonts" {} +
        touch "$dir/fonts/fetched"
    else
        echo "desktop_face.sh: fonts-noto-core and fonts-cantarell could not be fetched; the desktop's face is URW Gothic" >&2
        prefer="<alias><family>sans-serif</family><prefer><family>URW Gothic</family></prefer></alias>"
    fi
fi

cat >"$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>$dir/fonts</dir>
  <cachedir>$dir/cache</cachedir>
  $prefer
  <match target="font"><edit name="hintstyle" mode="assign"><const>hintfull</const></edit></match>
</fontconfig>
CONF
FONTCONFIG_FILE="$dir/fonts.conf" fc-cache "$dir/fonts"
echo "desktop_face.sh: the desktop's face is $(FONTCONFIG_FILE="$dir/fonts.conf" fc-match -f '%{family[0]}' sans-serif)"
