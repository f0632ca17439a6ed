#!/bin/sh
# Regenerates the real-producer PDFs under tests/fixtures/ with Debian tools:
# python3-reportlab (standard-14 fonts, and an embedded TrueType font from
# fonts-dejavu-core), ghostscript's ps2pdf and poppler-utils' pdftocairo. The expected texts
# (*.txt) are written by hand from the sources below, not by lectern.
set -eu
out=$(cd "$(dirname "$0")/../tests/fixtures" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Reproducible output: fixed dates and ids.
export SOURCE_DATE_EPOCH=1700000000

/usr/bin/python3 - "$out" <<'PY'
import sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.lib.pagesizes import A4

out = sys.argv[1]

def doc(name, **kw):
    c = canvas.Canvas(f"{out}/{name}", pagesize=A4, invariant=1, **kw)
    c.setTitle(name)
    return c

# Standard-14 fonts, uncompressed and compressed content, three pages.
for name, compress in (("reportlab-std14.pdf", 0), ("reportlab-std14-flate.pdf", 1)):
    c = doc(name, pageCompression=compress)
    c.setFont("Helvetica", 12)
    c.drawString(72, 760, "Annual report of the lectern project")
    c.drawString(72, 740, "Helvetica at twelve points, one line")
    c.setFont("Times-Roman", 11)
    c.drawString(72, 700, "Times Roman: naive caf\u00e9, 50% off \u2014 \u201cquoted\u201d")
    c.setFont("Courier", 10)
    c.drawString(72, 680, "Courier: x = y + 1;")
    c.showPage()
    c.setFont("Helvetica-Bold", 14)
    c.drawString(72, 760, "Second page heading")
    c.setFont("Helvetica", 12)
    t = c.beginText(72, 730)
    t.textLines("first line of a text object\nsecond line of it\nthird line")
    c.drawText(t)
    c.showPage()
    c.setFont("Helvetica", 12)
    c.drawString(72, 760, "Last page.")
    c.showPage()
    c.save()

# An embedded TrueType font (DejaVu Sans), subset by reportlab.
pdfmetrics.registerFont(TTFont("DejaVu", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
c = doc("reportlab-truetype.pdf")
c.setFont("DejaVu", 12)
c.drawString(72, 760, "TrueType text from DejaVu Sans")
c.drawString(72, 740, "Gr\u00fc\u00dfe, \u0141\u00f3d\u017a, \u0395\u03bb\u03bb\u03ac\u03b4\u03b1, \u041c\u043e\u0441\u043a\u0432\u0430")
c.drawString(72, 720, "arrows \u2190 \u2192 and math \u2211 \u221a")
c.showPage()
c.save()
PY

# Hand-written PostScript through ghostscript's ps2pdf: the fonts are
# standard 14 are referred to by name, Bookman is embedded as a subset.
cat > "$tmp/doc.ps" <<'PS'
%!PS-Adobe-3.0
%%Pages: 2
%%Page: 1 1
/Times-Roman findfont 14 scalefont setfont
72 760 moveto (PostScript page set by ghostscript) show
72 736 moveto (with two lines of Times Roman.) show
/Helvetica findfont 10 scalefont setfont
72 700 moveto (Helvetica: 1234567890) show
showpage
%%Page: 2 2
/Courier findfont 12 scalefont setfont
72 760 moveto (Second page in Courier) show
/Bookman-Light findfont 12 scalefont setfont
72 730 moveto (Bookman is not one of the fourteen, so it is embedded.) show
showpage
%%EOF
PS
ps2pdf -sPAPERSIZE=a4 "$tmp/doc.ps" "$out/ps2pdf-type1.pdf"

# The TrueType file redrawn by poppler's cairo back end, which writes the
# glyphs outside WinAnsi through a Type0 font (Identity-H, CIDFontType2)
# with a ToUnicode map.
pdftocairo -pdf "$out/reportlab-truetype.pdf" "$out/cairo-type0.pdf"
