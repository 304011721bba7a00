# Sourced by the font scripts of the tests: unpack_debs ROOT PACKAGE... fetches the Debian packages with
# apt-get download and unpacks them under ROOT (ROOT/usr/share/fonts ...), installing nothing; where they
# cannot be fetched it prints apt-get's words on standard error and fails.
unpack_debs() {
    local root=$1
    shift
    mkdir -p "$root/debs"
    if ! (cd "$root/debs" && apt-get download -qq "$@" >"$root/log" 2>&1); then
        cat "$root/log" >&2
        return 1
    fi
    for deb in "$root"/debs/*.deb; do
        dpkg -x "$deb" "$root"
    done
}
