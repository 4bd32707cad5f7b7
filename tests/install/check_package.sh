#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the build tree into a temporary folder (a few seconds once the tree is
# built) and checks that it holds what a Debian user looks for: the copyright and changelog in
# /usr/share/doc/tessaly, the man pages, and for the window its desktop entry and metainfo.
# Skipped (status 77) where cpack or dpkg-deb is missing.
#   check_package.sh CPACK BUILD_DIR VERSION GUI(ON|OFF)
set -uo pipefail
cpack=$1 build=$2 version=$3 gui=$4
command -v dpkg-deb >/dev/null 2>&1 && [[ -x "$cpack" ]] || {
    echo "cpack or dpkg-deb is missing: not checked"
    exit 77
}

out=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && "$cpack" -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
    cat "$out/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
deb=$(find "$out" -maxdepth 1 -name "tessaly_${version}_*.deb" | head -n1)
[[ -n "$deb" ]] || {
    echo "FAIL: no tessaly_${version}_*.deb"
    exit 1
}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(./usr/bin/tessaly-cli ./usr/share/doc/tessaly/copyright ./usr/share/doc/tessaly/changelog.gz
    ./usr/share/man/man1/tessaly-cli.1.gz)
if [[ "$gui" == ON ]]; then
    expected+=(./usr/bin/tessaly ./usr/share/man/man1/tessaly.1.gz
        ./usr/share/applications/com.norvane.tessaly.desktop
        ./usr/share/metainfo/com.norvane.tessaly.metainfo.xml)
fi
for file in "${expected[@]}"; do
    grep -qx -- "$file" <<<"$contents" || fail "the package does not hold ${file#.}"
done
[[ $(dpkg-deb -f "$deb" Package) == tessaly ]] || fail "the package is not named tessaly"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package is not of version $version"
# The maintainer is the one the changelog names.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tessaly/changelog.gz | gzip -dc |
    grep -qF -- " -- $maintainer  " || fail "the changelog is not signed by the maintainer $maintainer"

if [[ $failures -gt 0 ]]; then
    echo "$failures problems in the package"
    exit 1
fi
echo "Debian package $(basename "$deb"): complete"
