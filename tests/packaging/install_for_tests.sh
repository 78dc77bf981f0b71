#!/bin/sh
# The CTest fixture installed_tree: a fresh "cmake --install" of the build tree into a prefix of
# its own, for the tests that look at installed files.
set -eu
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
