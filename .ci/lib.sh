# Sourced first by every CI script.  A script stops at its first failing
# command, and never without a word: the ERR trap names the script, the
# line, the command and its status before the script exits.  -E carries the
# trap into functions and subshells, so a failure deep inside says where it
# was, and each caller on the way out adds its own line.
#
# Tools that a script installs are looked up only after the step that
# installs them, with ci_tool, which names a missing one instead of letting
# an empty variable fail somewhere later.
set -eEuo pipefail

ci_script=${0##*/}

ci_failed() {  # status line command
  printf '%s: line %s: `%s` failed with status %s\n' "$ci_script" "$2" "$3" "$1" >&2
}
trap 'ci_failed "$?" "$LINENO" "$BASH_COMMAND"' ERR

# The path of the first of the named programs that exists (a full path is
# taken as it is, a bare name looked up on PATH); none of them is a failure
# that says what was looked for and which step should have installed it.
ci_tool() {  # what-installs-it name...
  local installer=$1 name found
  shift
  for name in "$@"; do
    if [ "${name#/}" != "$name" ]; then
      [ -x "$name" ] && { printf '%s\n' "$name"; return 0; }
    else
      found=$(command -v "$name" 2>/dev/null) && { printf '%s\n' "$found"; return 0; }
    fi
  done
  printf '%s: none of %s is there (%s should have installed it)\n' "$ci_script" "$*" "$installer" >&2
  return 1
}

# Wine now and then cannot start a program: about once in ten thousand
# starts (seen here), "failed to map the shared user data", the page it needs
# at a fixed address being taken by something that the kernel's address
# randomization happened to place there.  So every Wine command of CI runs
# without it (setarch -R, which everything that Wine starts from there
# inherits): then every start lays the memory out the same way, and the
# page is free.  The toolchain file starts the Windows tests the same way.
without_address_randomization() {  # command...
  setarch -R "$@"
}
