#!/bin/sh
# Makes the stream-decoding fixtures under tests/fixtures/ with Debian tools:
#  - gs-a85-flate.pdf: ghostscript's pdfwrite with ASCII base-85 over Flate
#    page content and an embedded font;
#  - streams.txt: for every stream of every fixture PDF whose filters the
#    library decodes (no DecodeParms, no object or cross-reference stream),
#    the length and CRC-32 of the bytes qpdf decodes from it:
#    "<file> <object> <length> <crc32>".
# Needs ghostscript, qpdf and python3.
set -eu
out=$(cd "$(dirname "$0")/../tests/fixtures" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/page.ps" <<'PS'
%!PS
/Helvetica findfont 14 scalefont setfont
72 720 moveto (Filters: ASCII base-85 over Flate) show
72 700 moveto (second line of the page) show
/Times-Roman findfont 12 scalefont setfont
72 680 moveto (Times on the same page) show
showpage
PS
SOURCE_DATE_EPOCH=1700000000 gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite \
    -dASCII85EncodePages=true -dCompressPages=true -dEmbedAllFonts=true \
    -sOutputFile="$out/gs-a85-flate.pdf" "$tmp/page.ps"

/usr/bin/python3 - "$out" <<'PY'
import json, os, subprocess, sys, zlib

out = sys.argv[1]
known = {"/FlateDecode", "/Fl", "/LZWDecode", "/LZW", "/ASCIIHexDecode", "/AHx",
         "/ASCII85Decode", "/A85", "/RunLengthDecode", "/RL", "/RunLength"}

def qpdf(*args):
    return subprocess.run(["qpdf", *args], capture_output=True)

lines = []
for name in sorted(os.listdir(out)):
    if not name.endswith(".pdf"):
        continue
    path = os.path.join(out, name)
    if qpdf("--is-encrypted", path).returncode == 0:
        continue  # the library refuses encrypted files
    objects = json.loads(qpdf("--json=2", "--json-key=qpdf", path).stdout)["qpdf"][1]
    for key, obj in objects.items():
        if not key.startswith("obj:") or "stream" not in obj:
            continue
        num = key.split()[0][4:]
        d = obj["stream"]["dict"]
        if "/DecodeParms" in d or d.get("/Type") in ("/ObjStm", "/XRef"):
            continue  # predictors are not applied; the loader decodes containers itself
        f = d.get("/Filter", [])
        names = f if isinstance(f, list) else [f]
        if any(n not in known for n in names):
            continue
        data = qpdf("--show-object=" + num, "--filtered-stream-data",
                    "--decode-level=generalized", path)
        if data.returncode not in (0, 3):
            continue
        lines.append((name, int(num), len(data.stdout), zlib.crc32(data.stdout)))

with open(os.path.join(out, "streams.txt"), "w") as f:
    f.write("# Made by tools/make_filter_fixtures.sh from qpdf's decoding; do not edit.\n")
    for name, num, n, crc in sorted(lines):
        f.write(f"{name} {num} {n} {crc:08x}\n")
PY
