#!/usr/bin/env bash
# The manual's converter (md4c) renders what the manual uses as CommonMark says: a nested
# list inside its item, `_x_` as emphasis, a closing `##` dropped from the heading, a table
# with its head, an image, the contents list and the headings' ids.
#     bash tests/manual_html_test.sh path/to/manual_html
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" "Test Manual" "$here/data/manual/commonmark.md" "$out"
html=$(tr -d '\n' < "$out")
status=0
for expected in '<title>Test Manual</title>' '<h1 id="title">Title</h1>' \
                '<em>emphasis</em>' '<strong>strong</strong>' \
                '<li>outer one<ul><li>inner one</li><li>inner two</li></ul></li><li>outer two</li>' \
                '<table><thead><tr><th>Menu</th><th>Items</th></tr></thead>' \
                '<td>File</td><td>Save</td>' '<img src="screenshots/FormTech.png" alt="A dialog">' \
                '<h2>Contents</h2>'; do
    if [[ "$html" != *"$expected"* ]]; then
        echo "missing: $expected"; status=1
    fi
done
[ "$status" -eq 0 ] || cat "$out"
exit "$status"
