#!/usr/bin/env bash
# The python3-quelm package as a user gets it: unpacked into a clean folder (dpkg -x), the
# module imported from there by Debian's Python (not from the build tree) and a cyclic
# voltammogram simulated.
#     bash tests/python_package_test.sh build/python3-quelm_*.deb
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --field "$deb" Package | grep -qx python3-quelm
dpkg-deb --field "$deb" Depends | grep -q python3-numpy
dpkg -x "$deb" "$root/pkg"
site=$root/pkg/usr/lib/python3/dist-packages
for f in quelm/__init__.py quelm/__init__.pyi quelm/py.typed; do
    [ -e "$site/$f" ] || { echo "the package lacks /usr/lib/python3/dist-packages/$f"; exit 1; }
done
ls "$site"/quelm/_quelm.cpython-*.so >/dev/null
mkdir "$root/run" && cd "$root/run"
PYTHONPATH=$site /usr/bin/python3 - "$site" <<'PY'
import sys
import quelm
assert quelm.__file__.startswith(sys.argv[1]), quelm.__file__
s = quelm.Session()
s["FormIns.ComboScan"] = "cycle"
r = s.simulate()
assert len(r.E) == len(r.I) > 100 and r.I.max() > 0, r
print("imported", quelm.__file__, "-", r)
PY
echo "package test passed: $(basename "$deb")"
