# Shared helpers of the packaging checks. Sourced, not run.
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# A scratch folder removed on every exit path.
make_scratch() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/lv-packaging.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
}

# desktop-file-validate exits 0 on warnings too; hints are advice and pass.
check_desktop_file() {
  local out
  out=$(desktop-file-validate "$1" 2>&1) || { fail "desktop-file-validate rejects $1: $out"; return; }
  if grep -E ': (error|warning):' <<<"$out" >&2; then fail "desktop-file-validate complains about $1"; fi
}

# Errors and warnings fail; infos and pedantic notes pass.
check_metainfo() {
  local out
  if ! out=$(appstreamcli validate --no-net --strict "$1" 2>&1); then
    echo "$out" >&2
    fail "appstreamcli rejects $1"
  fi
}

# A man page (plain or gzip-compressed) must format without a single groff warning.
check_man_page() {
  local err
  [ -s "$1" ] || { fail "man page $1 missing or empty"; return; }
  err=$(MANWIDTH=80 man --warnings=w -l "$1" 2>&1 >/dev/null)
  [ -z "$err" ] || fail "man -l $1 warns: $err"
  [ "$(MANWIDTH=80 man -l "$1" 2>/dev/null | wc -l)" -gt 10 ] || fail "man -l $1 renders (almost) nothing"
}
