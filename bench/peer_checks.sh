# What a comparison script needs before it can compare, shared by them (sourced, not run).

# needs_program FILE: stops the comparison (status 1) when the build holds no such program.
needs_program() {
  if [ ! -x "$1" ]; then
    echo "no $1: nothing to compare" >&2
    exit 1
  fi
}

# needs_peer COMMAND: leaves the comparison out quietly (status 0) when its peer is not installed.
needs_peer() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "$1 is not installed: nothing to compare"
    exit 0
  fi
}
