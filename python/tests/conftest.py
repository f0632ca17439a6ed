"""Shared test support: the PDFs of the source tree, and the C library's own
answers for them through the ``lectern`` program, which the package's
results are compared with."""

from __future__ import annotations

import functools
import json
import os
import re
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

import pytest

import lectern

ROOT = Path(__file__).resolve().parents[2]
PYTHON_DIR = ROOT / "python"
CLI = Path(os.environ.get("LECTERN_CLI") or Path(lectern.library_path).parent / "lectern")
SAMPLE = ROOT / "samples" / "lectern-sample.pdf"

# Every PDF in the tree: real producers, generated documents, fuzz seeds
# (among them a broken page tree, a truncated file, an encrypted one), and
# a file that is not a PDF; and one that does not exist.
FILES = sorted(
    [*(ROOT / "tests" / "fixtures").glob("*.pdf"), *(ROOT / "fuzz" / "corpus").iterdir(), SAMPLE]
) + [ROOT / "missing.pdf"]

TERMS = ["the", "page", "form feed", "e", "Ελλάδα", "nothing-like-this"]


@dataclass(frozen=True)
class Answer:
    """What the ``lectern`` program says about one file."""

    pages: int | None
    error: str | None
    text: str | None
    page_texts: tuple[str, ...] | None


def run_cli(*args: str | os.PathLike[str]) -> subprocess.CompletedProcess[bytes]:
    """Run the ``lectern`` program of the build tree."""
    return subprocess.run([str(CLI), *map(str, args)], capture_output=True, check=False)


def cli_error(result: subprocess.CompletedProcess[bytes]) -> str:
    """The library's message in a failing run of the program."""
    assert result.returncode == 1, result
    message = os.fsdecode(result.stderr)
    assert message.startswith("lectern: ") and message.endswith("\n"), message
    return message[len("lectern: "):-1]


@functools.lru_cache(maxsize=None)
def answer(path: Path) -> Answer:
    """The program's page count, text and page texts of ``path``, or its
    message when the file fails."""
    pages = run_cli("pages", path)
    if pages.returncode != 0:
        return Answer(None, cli_error(pages), None, None)
    count = int(pages.stdout)
    text = run_cli("text", path)
    assert text.returncode == 0
    page_texts = []
    for n in range(1, count + 1):
        page = run_cli("text", path, "--page", str(n))
        assert page.returncode == 0
        page_texts.append(page.stdout.decode("utf-8"))
    return Answer(count, None, text.stdout.decode("utf-8"), tuple(page_texts))


@functools.lru_cache(maxsize=None)
def search_answer(path: Path, term: str) -> dict[str, object] | str:
    """The program's search answer, or its message."""
    result = run_cli("search", path, term)
    if result.returncode != 0:
        return cli_error(result)
    parsed: dict[str, object] = json.loads(result.stdout)
    return parsed


GOOD = [f for f in FILES if answer(f).error is None]
BAD = [f for f in FILES if answer(f).error is not None]


def package_env(**extra: str) -> dict[str, str]:
    """The environment for a Python child that imports this checkout's
    package, without any LECTERN_LIBRARY of the caller."""
    env = {k: v for k, v in os.environ.items() if k != "LECTERN_LIBRARY"}
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(PYTHON_DIR), env.get("PYTHONPATH")]))
    env.update(extra)
    return env


def run_batch(*args: str | os.PathLike[str],
              env: dict[str, str] | None = None) -> subprocess.CompletedProcess[bytes]:
    """Run ``python3 -m lectern batch`` with ``args``."""
    return subprocess.run([sys.executable, "-m", "lectern", "batch", *map(str, args)],
                          capture_output=True, check=False, env=env or package_env())


@dataclass(frozen=True)
class Diagnostic:
    """A row of the table of messages in lectern(3)."""

    shown: str
    """The message as the page shows it, e.g. ``cannot open path``."""
    pattern: re.Pattern[str]
    """What the library's messages of this row look like."""
    kind: str
    example: str
    """A message of the row, with made-up values."""


# The words of a message row that stand for a value: what they match, and
# a value for an example.
_VALUES = {"path": (".+", "some/where.pdf"), "out_path": (".+", "out/text.txt"),
           "n": ("-?[0-9]+", "7"), "count": ("[0-9]+", "3")}


def _diagnostic(row: str) -> Diagnostic:
    """A row such as ``.It Li page Ar n Li out of range Pq Li document has
    Ar count Li pages Ta Li page_range``: the message, its kind."""
    message, kind = row.removeprefix(".It ").split(" Ta ")
    message = message.replace("\\(em", "\u2014").replace("\\&", "")
    words, pattern, example, closing = [], [], [], ""
    tokens = iter(message.split())
    for token in tokens:
        if token == "Li":
            continue
        if token == "Pq":  # the rest of the row, in parentheses
            token, closing = "(", ")"
        if token == "Ar":
            name = next(tokens)
            words.append(name)
            pattern.append(_VALUES[name][0])
            example.append(_VALUES[name][1])
        else:
            words.append(token)
            pattern.append(re.escape(token))
            example.append(token)

    def joined(parts: list[str], opening: str, end: str) -> str:
        return " ".join(parts).replace(opening + " ", opening) + end

    return Diagnostic(joined(words, "(", closing),
                      re.compile(joined(pattern, re.escape("("), re.escape(closing))),
                      kind.removeprefix("Li ").strip(), joined(example, "(", closing))


@functools.lru_cache(maxsize=None)
def diagnostics() -> tuple[Diagnostic, ...]:
    """The table of messages and their kinds in DIAGNOSTICS of lectern(3)."""
    page = (ROOT / "man" / "lectern.3").read_text()
    section = page.split(".Sh DIAGNOSTICS\n", 1)[1].split("\n.Sh ", 1)[0]
    table = section.split("\n.Bl -column ", 1)[1].split("\n.El", 1)[0]
    rows = [r for r in table.splitlines()[1:] if r.startswith(".It ") and not r.startswith(".It Sy")]
    return tuple(_diagnostic(r) for r in rows)


def kind_in_manual(message: str) -> str:
    """The kind lectern(3) gives ``message``: that of the row it fits, or
    ``other``."""
    fitting = {d.kind for d in diagnostics() if d.pattern.fullmatch(message)}
    assert len(fitting) <= 1, (message, fitting)
    return fitting.pop() if fitting else "other"


def expected_record(path: Path, shown_as: str, per_page: bool = False) -> dict[str, object]:
    """The batch record the program's answers call for."""
    a = answer(path)
    body_key = "page_texts" if per_page else "text"
    body = list(a.page_texts) if per_page and a.page_texts is not None else a.text
    kind = kind_in_manual(a.error) if a.error is not None else None
    return {"path": shown_as, "pages": a.pages, body_key: body, "error": a.error,
            "error_kind": kind}


def pdf_of(objects: list[bytes]) -> bytes:
    """A PDF of the object bodies ``objects`` (numbered from 1, the first
    the catalog), with a cross-reference table."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


NO_PAGES = pdf_of([b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [] /Count 0 >>"])
"""A PDF whose page tree has no pages."""


@pytest.fixture(scope="session")
def folder(tmp_path_factory: pytest.TempPathFactory) -> Path:
    """A folder of PDFs for the batch tests: nested, in mixed letter case,
    with failing files and files that are not named .pdf."""
    top = tmp_path_factory.mktemp("batch") / "in"
    layout = {
        "a.pdf": ROOT / "tests/fixtures/doc_three_pages.pdf",
        "b-broken.pdf": ROOT / "fuzz/corpus/nested-tree.pdf",
        "Z-encrypted.PDF": ROOT / "tests/fixtures/reportlab-std14-aes256.pdf",
        "notes.txt": ROOT / "fuzz/corpus/not-a-pdf.txt",
        "sub/cairo.Pdf": ROOT / "tests/fixtures/cairo-type0.pdf",
        "sub/deeper/sample.pdf": SAMPLE,
        "sub/deeper/ps2pdf.pdf": ROOT / "tests/fixtures/ps2pdf-type1.pdf",
        "sub/truetype.pdf": ROOT / "tests/fixtures/reportlab-truetype.pdf",
        "sub/not-a-pdf.pdf": ROOT / "fuzz/corpus/not-a-pdf.txt",
        "sub/empty.pdf": None,
    }
    for name, origin in layout.items():
        target = top / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(origin.read_bytes() if origin else b"")
    return top


def folder_files(top: Path) -> list[Path]:
    """The files the batch command reads for the folder, in its order."""
    return sorted((p for p in top.rglob("*") if p.is_file() and p.suffix.lower() == ".pdf"),
                  key=str)
