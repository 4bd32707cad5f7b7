#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program with a home, settings, data and runtime folder of its own, made fresh for this
# run and removed after it, so tests running side by side or one after another share nothing.
#   run-in-own-home.sh PROGRAM [ARGUMENTS...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-test-home.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/data" "$home/runtime"
chmod 700 "$home/runtime"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime "$@"
