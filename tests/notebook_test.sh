#!/usr/bin/env bash
# Executes a notebook headless in a scratch folder (Jupyter's nbconvert with Debian's Python 3
# kernel, matplotlib on its Agg backend); a cell that raises fails the run.
#     bash tests/notebook_test.sh examples/notebook/quelm-intro.ipynb
set -euo pipefail
notebook=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$notebook" .
MPLBACKEND=Agg /usr/bin/python3 -m nbconvert --to notebook --execute \
    --ExecutePreprocessor.timeout=240 --output executed.ipynb "$(basename "$notebook")"
[ -s ip-against-sqrt-v.png ] && [ -s fit.png ] || { echo "the notebook drew no figures"; exit 1; }
echo "notebook ran: $(basename "$notebook")"
