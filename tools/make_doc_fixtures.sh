#!/bin/sh
# Regenerates the loader's real-producer fixtures in tests/fixtures/:
# a three-page document from ReportLab, and qpdf rewrites of it with object
# streams (compressed, and uncompressed in QDF form) and with AES-256 encryption.
# Needs Debian's python3-reportlab and qpdf.
set -eu
out=$(cd "$(dirname "$0")/../tests/fixtures" && pwd)
base="$out/doc_three_pages.pdf"
/usr/bin/python3 - "$base" <<'PY'
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], invariant=1)
for text in ("First page", "Second page", "Third page"):
    c.drawString(72, 720, text)
    c.showPage()
c.save()
PY
qpdf --object-streams=generate "$base" "$out/doc_three_pages_objstm.pdf"
qpdf --qdf --object-streams=generate "$base" "$out/doc_three_pages_objstm_raw.pdf"
qpdf --encrypt "" owner 256 -- "$base" "$out/doc_three_pages_aes256.pdf"
