#!/bin/sh
# Makes samples/lectern-sample.pdf, the README's sample: a two-page text
# document written by ReportLab (Debian package python3-reportlab), so that
# the sample comes from a real producer. The output is reproducible.
set -eu
cd "$(dirname "$0")/.."
. tools/require.sh
require python3-reportlab /usr/bin/python3 -c 'import reportlab'
require_done
/usr/bin/python3 - samples/lectern-sample.pdf <<'PY'
import sys
from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

pages = [
    ("A short sample for lectern", [
        "lectern reads PDF files and gives back their text as UTF-8.",
        "This file was written by ReportLab with the standard Helvetica",
        "and Times fonts, so its text can be read without any font files.",
        "",
        "Accented letters such as caf\u00e9, na\u00efve and \u00e9t\u00e9 come through the",
        "WinAnsi encoding, and so do the dash \u2014 and \u201cquotes\u201d.",
    ]),
    ("Second page", [
        "Pages are separated by a form feed in the text of the whole file.",
        "Searching for \u201cform feed\u201d finds this page, in any letter case.",
    ]),
]

c = canvas.Canvas(sys.argv[1], pagesize=A4, invariant=1)
c.setTitle("lectern sample")
c.setAuthor("lectern")
for title, lines in pages:
    c.setFont("Helvetica-Bold", 18)
    c.drawString(72, 770, title)
    c.setFont("Times-Roman", 12)
    y = 740
    for line in lines:
        c.drawString(72, y, line)
        y -= 16
    c.showPage()
c.save()
PY
echo "wrote samples/lectern-sample.pdf"
