#!/usr/bin/env bash
# Runs the examples (examples/cv.qbs, the scan-rate study of examples/sweep, quelm-demo) and a
# few scripts over the other engines (the accurate and fixed-grid digital engines, the
# microdisc, square wave, an Auto Fit of an exported curve), and keeps every file they write
# and everything they print. A refactoring that must leave results bit for bit as they were
# records the outputs before it and compares after:
#     bash scripts/compare-outputs.sh record BUILD_DIR OUT_DIR
#     bash scripts/compare-outputs.sh compare BUILD_DIR OUT_DIR   (exit 1 on any difference)
set -euo pipefail
mode=${1:?usage: compare-outputs.sh record|compare BUILD_DIR OUT_DIR}
build=$(cd "${2:?build folder}" && pwd)
out=${3:?output folder}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
batch=$build/quelm-batch

run_script() {  # NAME, then the script on standard input
    mkdir -p "$work/$1"
    cat > "$work/$1/script.qbs"
    (cd "$work/$1" && rc=0 && { "$batch" script.qbs > stdout.txt 2>&1 || rc=$?; } && echo "exit $rc" >> stdout.txt)
}

mkdir -p "$work/cv"
(cd "$work/cv" && rc=0 && { "$batch" "$source_dir/examples/cv.qbs" > stdout.txt 2>&1 || rc=$?; } && echo "exit $rc" >> stdout.txt)
(cd "$work" && QUELM_BATCH="$batch" JOBS=6 bash "$source_dir/examples/sweep/run-parallel.sh" sweep >/dev/null)
mkdir -p "$work/demo" && "$build/quelm-demo" > "$work/demo/stdout.txt"

run_script digital <<'S'
set FormMech.CheckDigital = 1
set FormMech.CheckFixedGrid = 0
set FormIns.Estep = 0.002
set FormIns.ComboScan = cycle
run mnuSimulate
file d.csv
run mnuExport
run mnuFindPeak
S
run_script fixed_grid <<'S'
set FormMech.CheckDigital = 1
set FormMech.CheckFixedGrid = 1
set FormIns.ComboScan = cycle
run mnuSimulate
file f.csv
run mnuExport
run mnuFindPeak
S
run_script microdisc <<'S'
set FormMech.CheckDigital = 1
set FormMech.CheckFixedGrid = 0
set FormIns.Estep = 0.01
set FormIns.optElectrode(7) = 1
run mnuSimulate
file m.csv
run mnuExport
run mnuFindPeak
S
run_script square_wave <<'S'
set FormMech.CheckDigital = 0
set FormTech.optTech(5) = 1
click FormTech.CmdOK
run mnuSimulate
file s.csv
run mnuExport
run mnuFindPeak
S
run_script auto_fit <<'S'
set FormMech.CheckDigital = 0
run mnuSimulate
file m.csv
run mnuExport
file m.csv
run mnuImport
set FormExpr.C(1) = 0.0012
set FormExpr.CheckFitted(7) = 1
run mnuAutoFit
results fit.json
file fit.par
run mnuSave
S

# The measured computation time is the one line that differs between runs.
find "$work" -name stdout.txt -exec sed -i 's/^Computation time (s) = .*/Computation time (s) = (measured)/' {} +
if [ "$mode" = record ]; then
    rm -rf "$out" && mkdir -p "$out" && cp -r "$work"/. "$out"/
    echo "recorded $(find "$out" -type f | wc -l) files in $out"
else
    diff -r "$out" "$work" && echo "every output identical ($(find "$out" -type f | wc -l) files)"
fi
