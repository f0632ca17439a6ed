#!/bin/sh
# Rewrites the real-producer fixtures of tests/fixtures/ with qpdf: each with
# object streams and a cross-reference stream (NAME-objstm.pdf), and one
# encrypted with an empty user password (reportlab-std14-aes256.pdf,
# reportlab-std14-rc4.pdf). Needs Debian's qpdf.
set -eu
dir=$(cd "$(dirname "$0")/../tests/fixtures" && pwd)
for name in reportlab-std14 reportlab-std14-flate reportlab-truetype ps2pdf-type1 cairo-type0; do
    qpdf --deterministic-id --object-streams=generate "$dir/$name.pdf" "$dir/$name-objstm.pdf"
done
qpdf --deterministic-id --encrypt "" owner 256 -- "$dir/reportlab-std14.pdf" "$dir/reportlab-std14-aes256.pdf" 2>/dev/null ||
    qpdf --encrypt "" owner 256 -- "$dir/reportlab-std14.pdf" "$dir/reportlab-std14-aes256.pdf"
qpdf --allow-weak-crypto --encrypt "" owner 128 --use-aes=n -- "$dir/reportlab-std14.pdf" "$dir/reportlab-std14-rc4.pdf"
