#!/usr/bin/env bash
# Checks the C++ formatting against .clang-format without reformatting anything:
#     bash scripts/check-format.sh            the lines changed since the commit in
#                                             scripts/format-base (git clang-format)
#     bash scripts/check-format.sh --base REV the lines changed since REV
#     bash scripts/check-format.sh FILE...    the whole of each file
# Prints the changes clang-format would make and exits 1 when there are any. The tree as a
# whole is not yet formatted; until it is, only new and changed lines are held to the style.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ] && [ "$1" != --base ]; then
    clang-format --dry-run --Werror "$@"
    exit
fi
base=${2:-$(cat scripts/format-base)}
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    echo "check-format: the base commit $base is not in this clone; nothing checked"
    exit 0
fi
# git clang-format compares the working tree with the base: only the changed lines count.
out=$(git clang-format --quiet --diff --extensions cpp,h "$base" -- src tests bench fuzz docs \
      2>&1 || true)
if [ -n "$out" ] && [ "$out" != "no modified files to format" ] &&
   [ "$out" != "clang-format did not modify any files" ]; then
    echo "$out"
    echo "check-format: the lines above are not formatted as .clang-format says"
    exit 1
fi
