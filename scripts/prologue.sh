# The start every script shares. Sourced first by each one in scripts/ and bench/,
#   source "$(dirname "${BASH_SOURCE[0]}")/prologue.sh"
# it stops the script at the first failure and makes the project's root the working folder,
# wherever the clone is and whatever its path holds; then it gives
#   install_deps [SET...] [PACKAGE...]
#                               the Debian packages of those sets (program, tests, windows,
#                               windows-tests; the program's when none is named) and those
#                               named, installed when some are missing (scripts/install-deps)
#   export_source_date_epoch    SOURCE_DATE_EPOCH exported: the time the builds stamp into
#                               what they make (scripts/source-date-epoch)
set -euo pipefail
# (A CDPATH of the user's would send a relative cd elsewhere.)
CDPATH='' cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.."

install_deps() { scripts/install-deps "$@"; }

# Set, then exported: "export NAME=$(...)" would hide the command's failure.
export_source_date_epoch() {
  SOURCE_DATE_EPOCH=$(scripts/source-date-epoch)
  export SOURCE_DATE_EPOCH
}
