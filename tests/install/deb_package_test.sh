#!/usr/bin/env bash
# The Debian package as a user gets it: made from the build with cpack, its control fields and
# files checked and passed through lintian, then (as root only) installed with apt, the
# installed programs run with nothing of the build around them, and the package purged again,
# after which nothing of it may be left under /usr.
#
# Usage: deb_package_test.sh CPACK BUILD_DIR MAKE_SAMPLE VERSION
# Exits 0 when all passed, 1 on a failure, 77 when the install part was skipped.
set -uo pipefail

cpack=$1 build=$2 make_sample=$3 version=$4
skipped=77

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    echo "SKIP: $*"
    exit $skipped
}
# Runs a step with a bound on its time, its output kept in a log shown when it fails.
step() {
    local name=$1
    shift
    if ! timeout 300 "$@" >"$work/$name.log" 2>&1; then
        cat "$work/$name.log" >&2
        fail "$name: $*"
    fi
}

work=$(mktemp -d)
installing=0
cleanup() {
    if [ "$installing" = 1 ]; then
        echo "Removing the package again"
        timeout 300 apt-get purge -y -qq -o DPkg::Lock::Timeout=120 tarnwick >/dev/null 2>&1 ||
            timeout 120 dpkg --purge tarnwick >/dev/null 2>&1 ||
            echo "could not remove the package: dpkg --purge tarnwick" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# --- The package and its control fields -------------------------------------------------------
step cpack "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package"
arch=$(dpkg --print-architecture)
deb=$work/package/tarnwick_${version}_${arch}.deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/package")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tarnwick ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project is $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "Maintainer: $(field Maintainer)"
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -gt 3 ] || fail "no long description: $description"

# What the programs link (found by dpkg-shlibdeps) and the media libraries they open at run time.
depends=$(field Depends)
for package in libavcodec59 libavformat59 libavfilter8 libswscale6 libswresample4 libavutil57 \
    libqt6widgets6 libqt6dbus6 libjpeg62-turbo libc6 libstdc++6; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

# --- Its files --------------------------------------------------------------------------------
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' >"$work/entries" ||
    fail "cannot list the package"
grep -v '/$' "$work/entries" >"$work/files"
grep '/$' "$work/entries" | sed 's|/$||' | grep -v '^$' >"$work/folders"

doc=/usr/share/doc/tarnwick
expected_files=(
    /usr/bin/tarnwick /usr/bin/tarnwick-cli
    /usr/share/tarnwick/tarnwickformat.ini /usr/share/tarnwick/tarnwick.ini
    /usr/share/tarnwick/help/tarnwick-guide.html
    /usr/share/tarnwick/skin/lvBack.bmp /usr/share/tarnwick/skin/tarnwickcover.jpg
    /usr/share/applications/org.tarnwick.Tarnwick.desktop
    /usr/share/icons/hicolor/scalable/apps/org.tarnwick.Tarnwick.svg
    /usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml
    /usr/share/man/man1/tarnwick.1.gz /usr/share/man/man1/tarnwick-cli.1.gz
    "$doc/copyright" "$doc/changelog.gz"
)
for library in libavcodec.so.59 libavformat.so.59 libavfilter.so.8 libswscale.so.6 \
    libswresample.so.4 libavutil.so.57; do
    expected_files+=("/usr/share/tarnwick/LibAV/$library")
done
for file in "${expected_files[@]}"; do
    grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
grep -qx '/usr/lib/[^/]*/tarnwick/boxhook.so' "$work/files" ||
    fail "the package lacks the hook module in /usr/lib/<triplet>/tarnwick"
outside=$(grep -v '^/usr/' "$work/files")
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
# dpkg's triggers update the menus, icons and manual pages: no maintainer scripts are needed.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort |
    tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "the control archive holds $control"

# Unpacked, the LibAV links are relative and reach the system's libraries.
dpkg-deb --extract "$deb" "$work/root" || fail "cannot unpack the package"
for link in "$work/root/usr/share/tarnwick/LibAV/"*; do
    target=$(readlink "$link") || fail "$(basename "$link") in LibAV is no link"
    [[ "$target" == ../../../lib/* ]] || fail "LibAV/$(basename "$link") -> $target"
    [ -f "$(realpath -m "/usr/share/tarnwick/LibAV/$target")" ] ||
        fail "LibAV/$(basename "$link") -> $target, which is not on this system"
done
# The changelog is Debian's, compressed, and its newest entry is this version.
changelog=$(gzip -dc "$work/root$doc/changelog.gz") || fail "changelog.gz is no gzip file"
[[ "$(printf '%s\n' "$changelog" | head -1)" == "tarnwick ($version) "* ]] ||
    fail "the changelog's newest entry is not $version: $(printf '%s\n' "$changelog" | head -1)"

# lintian reports no error (its warnings and notes are shown).
command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps.sh installs it)"
timeout 300 lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log"
[ $lintian_status -eq 0 ] || fail "lintian reports errors"

# --- Installed with apt -----------------------------------------------------------------------
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root; the install with apt was not tried"

# One install of the package at a time on this machine, whichever build tree it comes from.
lock_dir=/run/lock
[ -d "$lock_dir" ] || lock_dir=/tmp
exec 9>"$lock_dir/tarnwick-package-test.lock"
flock --wait 600 9 || fail "another install of the package held the lock for ten minutes"

# Never overwrite or remove what the machine had before: a package of ours installed by a
# person, or files of an install into /usr.
status=$(dpkg-query --show --showformat='${db:Status-Status}' tarnwick 2>/dev/null)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
    skip "a tarnwick package is on this machine already ($status); the test leaves it alone"
fi
existing() {
    while read -r path; do
        if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
    done
}
present=$(existing <"$work/files")
[ -z "$present" ] ||
    skip "files of the package are on this machine already: $(head -3 <<<"$present")"

# The folders that were there before, and what those that receive files held (less the caches
# that dpkg's triggers rebuild).
existing <"$work/folders" >"$work/folders-before"
while read -r folder; do
    if grep -q "^$folder/[^/]*$" "$work/files"; then echo "$folder"; fi
done <"$work/folders-before" >"$work/watched"
watched_entries() {
    while read -r folder; do
        find "$folder" -mindepth 1 -maxdepth 1 -not -name '*.cache' | sort
    done <"$work/watched"
}
watched_entries >"$work/entries-before"

installing=1
export DEBIAN_FRONTEND=noninteractive
step apt-install apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb"
[ "$(dpkg-query --show --showformat='${db:Status-Status}' tarnwick)" = installed ] ||
    fail "apt did not install the package"
while read -r file; do
    [ -e "$file" ] || fail "installed, $file is missing"
done <"$work/files"

# The installed programs, started from the root folder with nothing of the build around them
# and a home and settings folder of their own.
mkdir -p "$work/home" "$work/config" "$work/out"
run_installed() {
    (cd / && timeout 120 env -i PATH=/usr/bin:/bin HOME="$work/home" \
        XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen "$@")
}
[ "$(run_installed /usr/bin/tarnwick-cli --version)" = "tarnwick-cli $version" ] ||
    fail "tarnwick-cli --version: $(run_installed /usr/bin/tarnwick-cli --version 2>&1)"
[ "$(run_installed /usr/bin/tarnwick --version)" = "tarnwick $version" ] ||
    fail "tarnwick --version: $(run_installed /usr/bin/tarnwick --version 2>&1)"

step make-clip "$make_sample" "$work/clip.mp4"
if ! run_installed /usr/bin/tarnwick-cli "$work/clip.mp4" -p 0 -o "$work/out" \
    >"$work/convert.log" 2>&1; then
    cat "$work/convert.log" >&2
    fail "the installed tarnwick-cli did not convert the clip"
fi
outputs=("$work/out"/*)
if [ ${#outputs[@]} -ne 1 ] || [ "$(stat -c %s "${outputs[0]}")" -le 1000 ]; then
    fail "the conversion left $(ls -l "$work/out")"
fi
# The first start copied the shipped settings from /usr/share/tarnwick.
cmp -s "$work/config/tarnwick/tarnwick.ini" /usr/share/tarnwick/tarnwick.ini ||
    fail "the settings were not seeded from /usr/share/tarnwick/tarnwick.ini"

step desktop-file-validate \
    desktop-file-validate /usr/share/applications/org.tarnwick.Tarnwick.desktop
[ ! -s "$work/desktop-file-validate.log" ] || fail "$(cat "$work/desktop-file-validate.log")"

# --- Removed again ----------------------------------------------------------------------------
step apt-purge apt-get purge -y -o DPkg::Lock::Timeout=120 tarnwick
installing=0
status=$(dpkg-query --show --showformat='${db:Status-Status}' tarnwick 2>/dev/null)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "after the purge the package is $status"
left=$(existing <"$work/files"; existing <"$work/folders" | grep -vxFf "$work/folders-before")
[ -z "$left" ] || fail "the purge left: $left"
changed=$(diff "$work/entries-before" <(watched_entries))
[ -z "$changed" ] || fail "the folders the package wrote to differ from before: $changed"
echo "The package installed, ran and was removed; nothing of it is left"
