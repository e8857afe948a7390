#!/usr/bin/env bash
# Runs a test program on a private Xvfb. LV_X_ARGS holds the with-x.sh options
# (default --wm; empty for a display without a window manager). Listing the
# tests needs no display.
here=$(cd "$(dirname "$0")" && pwd)
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
# shellcheck disable=SC2086
exec bash "$here/../../../scripts/with-x.sh" ${LV_X_ARGS---wm} -- "$@"
