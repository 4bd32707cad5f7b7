#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree into a temporary prefix and checks what a user gets there: the programs,
# the shipped files, the man pages, the package's copyright and changelog, and for the window its
# desktop entry, icons and metainfo. The installed tessaly-cli must run from elsewhere and find its
# shipped files.
#   check_install.sh CMAKE BUILD_DIR SOURCE_DIR VERSION GUI(ON|OFF)
set -uo pipefail
cmake=$1 build=$2 source=$3 version=$4 gui=$5
app_id=com.norvane.tessaly
icon_sizes=(16 22 24 32 48 64 128 256)

prefix=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-install.XXXXXX")
trap 'rm -rf "$prefix" "$prefix.log"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
have() { command -v "$1" >/dev/null 2>&1; }

# A file of the tree that is there and not empty.
expect_file() {
    [[ -f "$prefix/$1" && -s "$prefix/$1" ]] || fail "not installed: $1"
}
# A shipped file installed byte for byte.
expect_copy() {
    expect_file "$2" && { cmp -s "$1" "$prefix/$2" || fail "differs from $1: $2"; }
}
# An executable whose libraries are all found and that refers to nothing in the build tree.
expect_program() {
    local program=$prefix/$1
    [[ -f "$program" && -x "$program" ]] || {
        fail "not installed as a program: $1"
        return
    }
    if have ldd && ldd "$program" | grep -q 'not found'; then
        fail "$1 misses libraries: $(ldd "$program" | grep 'not found' | tr -s ' \t\n' ' ')"
    fi
    if have readelf && readelf -d "$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$1 still looks for libraries in the build tree"
    fi
}
# The width and height of a PNG file, from its IHDR chunk.
png_size() {
    local bytes
    read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

if ! "$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
    cat "$prefix.log"
    rm -f "$prefix.log"
    echo "FAIL: cmake --install"
    exit 1
fi
rm -f "$prefix.log"

# The command line and its shipped files.
expect_program bin/tessaly-cli
expect_copy "$source/data/SymbolDatabaseEx2.dta" share/tessaly/SymbolDatabaseEx2.dta
if [[ -d "$source/data/help" ]]; then
    while IFS= read -r -d '' page; do
        expect_copy "$page" "share/tessaly/help/${page#"$source/data/help/"}"
    done < <(find "$source/data/help" -type f -print0)
fi
[[ -f "$source/data/complete.wav" ]] && expect_copy "$source/data/complete.wav" share/tessaly/complete.wav

# Started from another folder, with nothing of the build's environment, it names its version and
# finds the shipped files (it warns on standard error when it does not).
if [[ -x "$prefix/bin/tessaly-cli" ]]; then
    out=$(cd / && env -i PATH=/usr/bin:/bin HOME="$prefix" "$prefix/bin/tessaly-cli" --version 2>"$prefix.log")
    status=$?
    err=$(cat "$prefix.log")
    [[ $status -eq 0 ]] || fail "tessaly-cli --version exited with $status"
    [[ "$out" == "Tessaly $version" ]] || fail "tessaly-cli --version printed '$out'"
    [[ -z "$err" ]] || fail "tessaly-cli --version: $err"
fi

# A file compressed as Debian packages ship them: gzip -9n, without the original name or a time
# stamp in the header, so the same content always gives the same bytes.
expect_reproducible_gzip() {
    local file=$prefix/$1 header
    gzip -t "$file" 2>/dev/null || {
        fail "$1 is not gzip data"
        return 1
    }
    read -r -a header < <(od -An -tu1 -N10 "$file")
    ((header[3] & 8)) && fail "$1 keeps the original file name (gzip without -n)"
    ((header[4] | header[5] | header[6] | header[7])) && fail "$1 keeps a time stamp (gzip without -n)"
    [[ ${header[8]} -eq 2 ]] || fail "$1 is not compressed with -9"
    return 0
}

# The package's documents: the machine-readable copyright of the license the sources name, and the
# changelog of this version in Debian's format.
doc=share/doc/tessaly
expect_copy "$source/data/copyright" "$doc/copyright"
if [[ -f "$prefix/$doc/copyright" ]]; then
    head -n1 "$prefix/$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$doc/copyright is not in the machine-readable format"
    grep -qx 'Files: \*' "$prefix/$doc/copyright" || fail "$doc/copyright has no stanza for every file"
    grep -qx 'License: GPL-3.0-or-later' "$prefix/$doc/copyright" || fail "$doc/copyright does not name GPL-3.0-or-later"
    grep -Eq '^Copyright: [0-9]{4}' "$prefix/$doc/copyright" || fail "$doc/copyright names no holder"
fi
expect_file "$doc/changelog.gz"
if [[ -f "$prefix/$doc/changelog.gz" ]] && expect_reproducible_gzip "$doc/changelog.gz"; then
    cmp -s <(gzip -dc "$prefix/$doc/changelog.gz") "$source/data/changelog" || fail "$doc/changelog.gz differs from data/changelog"
    head -n1 <(gzip -dc "$prefix/$doc/changelog.gz") | grep -Eq "^tessaly \($version\) [a-z-]+; urgency=[a-z]+$" ||
        fail "$doc/changelog.gz does not start with version $version"
    if have dpkg-parsechangelog; then
        gzip -dc "$prefix/$doc/changelog.gz" >"$prefix.log"
        parsed=$(dpkg-parsechangelog -l "$prefix.log" -S Version 2>&1)
        [[ "$parsed" == "$version" ]] || fail "dpkg-parsechangelog $doc/changelog.gz: $parsed"
    fi
fi

# The man pages: compressed, of this version and free of formatting warnings; the one of tessaly-cli
# names every command the program's own usage lists.
# check_man_page PAGE TITLE
check_man_page() {
    local page
    expect_file "$1"
    [[ -f "$prefix/$1" ]] || return 1
    expect_reproducible_gzip "$1" || return 1
    page=$(gzip -dc "$prefix/$1")
    grep -q "^\.TH $2 1 .*\"Tessaly $version\"" <<<"$page" || fail "$1 has no title line of version $version"
    if have groff; then
        warnings=$(groff -t -man -ww -z <<<"$page" 2>&1)
        [[ -z "$warnings" ]] || fail "$1: $warnings"
    fi
}
man_page=share/man/man1/tessaly-cli.1.gz
if check_man_page "$man_page" TESSALY-CLI; then
    page=$(gzip -dc "$prefix/$man_page")
    commands=$("$prefix/bin/tessaly-cli" --help 2>/dev/null | sed -n 's/^  tessaly-cli \([a-z][a-z-]*\).*/\1/p' | sort -u)
    [[ -n "$commands" ]] || fail "tessaly-cli --help lists no command"
    for command in $commands; do
        grep -Eq "^(\\\\fB|\.BI? \"?)$command([^a-z-]|$)" <<<"$page" || fail "$man_page does not describe '$command'"
    done
fi

# The window and its place on the desktop.
if [[ "$gui" == ON ]]; then
    expect_program bin/tessaly
    check_man_page share/man/man1/tessaly.1.gz TESSALY
    # Started from another folder with a home of its own, the window comes up and stays until ended.
    # Qt's painting log tells when the main window has been drawn, so the check ends as soon as the
    # window is up instead of after a fixed while.
    if [[ -x "$prefix/bin/tessaly" ]]; then
        home=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-home.XXXXXX")
        (cd / && exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" \
            XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
            QT_LOGGING_RULES=qt.widgets.painting=true "$prefix/bin/tessaly" >"$prefix.log" 2>&1) &
        pid=$!
        drawn=no
        for ((i = 0; i < 400; i++)); do
            grep -q 'Drawing .* of tessaly::MainWindow' "$prefix.log" && drawn=yes && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.025
        done
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid"
            wait "$pid" 2>/dev/null
            [[ $drawn == yes ]] || fail "tessaly drew no window within 10 seconds"
        else
            wait "$pid"
            status=$?
            fail "tessaly ended by itself with status $status: $(grep -v '^qt\.widgets\.painting' "$prefix.log")"
        fi
        rm -rf "$home"
    fi
    expect_copy "$source/data/tessaly.svg" share/tessaly/tessaly.svg
    expect_copy "$source/data/tessaly.svg" "share/icons/hicolor/scalable/apps/$app_id.svg"
    for size in "${icon_sizes[@]}"; do
        png="share/icons/hicolor/${size}x${size}/apps/$app_id.png"
        expect_file "$png"
        if [[ -f "$prefix/$png" ]]; then
            [[ $(od -An -c -j1 -N3 "$prefix/$png" | tr -d ' ') == PNG ]] || fail "$png is not a PNG image"
            [[ $(png_size "$prefix/$png") == "${size}x${size}" ]] || fail "$png is $(png_size "$prefix/$png"), not ${size}x${size}"
        fi
    done

    desktop="share/applications/$app_id.desktop"
    expect_file "$desktop"
    if [[ -f "$prefix/$desktop" ]]; then
        grep -qx 'Name=Tessaly' "$prefix/$desktop" || fail "$desktop: the name is not Tessaly"
        grep -Eq '^Comment=.+' "$prefix/$desktop" || fail "$desktop has no comment"
        grep -Eq '^Categories=(.*;)?Office;(.*;)?Finance;' "$prefix/$desktop" ||
            grep -Eq '^Categories=(.*;)?Finance;(.*;)?Office;' "$prefix/$desktop" ||
            fail "$desktop is not in the Office and Finance categories"
        grep -qx "Icon=$app_id" "$prefix/$desktop" || fail "$desktop does not name the installed icon"
        # A file manager hands the folder or file to open in place of %f.
        grep -qx 'Exec=tessaly %f' "$prefix/$desktop" || fail "$desktop does not start tessaly with the file opened"
        exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/$desktop")
        [[ -x "$prefix/bin/$exec_program" ]] || fail "$desktop starts '$exec_program', which is not installed"
        if have desktop-file-validate; then
            desktop-file-validate "$prefix/$desktop" || fail "desktop-file-validate $desktop"
        fi
    fi

    metainfo="share/metainfo/$app_id.metainfo.xml"
    expect_file "$metainfo"
    if [[ -f "$prefix/$metainfo" ]]; then
        grep -q "<id>$app_id</id>" "$prefix/$metainfo" || fail "$metainfo: the id is not $app_id"
        component_id=$(grep -o -m1 '<id>[^<]*</id>' "$prefix/$metainfo")
        [[ "$component_id" == "${component_id,,}" ]] || fail "$metainfo: the id $component_id is not in lower case"
        grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$prefix/$metainfo" ||
            fail "$metainfo does not name the desktop entry"
        grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$prefix/$metainfo" ||
            fail "$metainfo has no release $version"
        grep -q '<description>' "$prefix/$metainfo" || fail "$metainfo has no description"
        grep -Eq '<image>https?://[^<]+</image>' "$prefix/$metainfo" || fail "$metainfo has no screenshot"
        if have appstreamcli; then
            appstreamcli validate --no-net "$prefix/$metainfo" >"$prefix.log" 2>&1 ||
                fail "appstreamcli validate $metainfo: $(cat "$prefix.log")"
        elif have appstream-util; then
            appstream-util validate-relax --nonet "$prefix/$metainfo" >"$prefix.log" 2>&1 ||
                fail "appstream-util validate-relax $metainfo: $(cat "$prefix.log")"
        fi
    fi
fi

# Nothing else: no libraries, headers or build files of the tree's own.
while IFS= read -r -d '' file; do
    case "${file#"$prefix/"}" in
    bin/tessaly | bin/tessaly-cli | share/tessaly/* | share/man/man1/tessaly-cli.1.gz | share/man/man1/tessaly.1.gz) ;;
    share/doc/tessaly/copyright | share/doc/tessaly/changelog.gz) ;;
    "share/applications/$app_id.desktop" | "share/metainfo/$app_id.metainfo.xml") ;;
    "share/icons/hicolor/"*"/apps/$app_id".png | "share/icons/hicolor/scalable/apps/$app_id.svg") ;;
    *) fail "installed but not meant to be: ${file#"$prefix/"}" ;;
    esac
done < <(find "$prefix" -type f -print0)

if [[ $failures -gt 0 ]]; then
    echo "$failures problems in the installed tree"
    exit 1
fi
echo "Installed tree in a temporary prefix: complete"
