"""`lectern.open` and `Document` against the module's functions."""

from __future__ import annotations

import collections.abc
import concurrent.futures
import io
import os
from pathlib import Path

import pytest

import lectern
from conftest import GOOD, NO_PAGES, ROOT, SAMPLE, TERMS, answer

THREE = ROOT / "tests/fixtures/doc_three_pages.pdf"


def ids(paths: list[Path]) -> list[str]:
    return [str(p.relative_to(ROOT)) for p in paths]


def open_fds() -> int:
    return len(os.listdir("/proc/self/fd"))


@pytest.mark.parametrize("path", GOOD, ids=ids(GOOD))
def test_a_document_reads_as_the_functions_do(path: Path) -> None:
    a = answer(path)
    assert a.page_texts is not None
    pages = list(a.page_texts)
    for src in [path, str(path), path.read_bytes(), io.BytesIO(path.read_bytes())]:
        with lectern.open(src) as doc:
            assert isinstance(doc, collections.abc.Sequence)
            assert doc.page_count == len(doc) == a.pages
            assert list(doc) == [doc[i] for i in range(len(doc))] == pages
            assert [doc[-i] for i in range(1, len(doc) + 1)] == pages[::-1]
            assert list(reversed(doc)) == pages[::-1]
            assert doc.text() == a.text
            for term in TERMS[:3]:
                assert doc.search(term) == lectern.search(path, term)
            assert doc.name == (str(path) if isinstance(src, (str, Path)) else "<bytes>")


def test_slices_and_indices_past_the_ends() -> None:
    with lectern.open(THREE.read_bytes()) as doc:
        pages = [lectern.page_text(THREE, n) for n in (1, 2, 3)]
        for s in [slice(None), slice(1, None), slice(0, 2), slice(None, None, -1),
                  slice(-2, None), slice(5, 9), slice(None, None, 2)]:
            assert doc[s] == pages[s], s
        assert doc[1:3] == pages[1:3] and doc[-3] == pages[0]
        for index, message in [(3, "page 4 out of range (document has 3 pages)"),
                               (99, "page 100 out of range (document has 3 pages)"),
                               (2**31 - 1, "page 2147483648 out of range (document has 3 pages)"),
                               (2**70, f"page {2**70 + 1} out of range (document has 3 pages)"),
                               (-4, "page index -4 out of range (document has 3 pages)")]:
            with pytest.raises(IndexError) as e:
                doc[index]
            assert isinstance(e.value, lectern.PageRangeError) and str(e.value) == message
        with pytest.raises(TypeError):
            doc["1"]  # type: ignore[index]
        assert doc.index(pages[2]) == 2 and pages[1] in doc


def test_a_file_that_cannot_be_read_fails_at_open(tmp_path: Path) -> None:
    before = open_fds()
    for src, cls in [(tmp_path / "missing.pdf", FileNotFoundError),
                     (b"not a pdf", lectern.NotPDFError),
                     (NO_PAGES, lectern.NoPagesError)]:
        with pytest.raises(cls):
            lectern.open(src)
    assert open_fds() == before  # the copies of content are released


def test_content_is_copied_once_and_released_by_close() -> None:
    data = bytearray(THREE.read_bytes())
    before = open_fds()
    doc = lectern.open(data)
    assert open_fds() == before + 1
    data[:] = b"changed after the copy"
    assert doc[0] == lectern.page_text(THREE, 1) and doc.text() == lectern.text(THREE)
    assert open_fds() == before + 1
    doc.close()
    doc.close()
    assert open_fds() == before and doc.closed
    assert repr(doc) == "<lectern.Document '<bytes>' closed>"
    for use in [lambda: doc[0], lambda: len(doc), lambda: doc.page_count, lambda: doc.text(),
                lambda: doc.search("x"), lambda: list(doc), lambda: doc[0:2]]:
        with pytest.raises(ValueError, match="closed"):
            use()


def test_a_path_is_read_again_by_each_call(tmp_path: Path) -> None:
    copy = tmp_path / "doc.pdf"
    copy.write_bytes(THREE.read_bytes())
    with lectern.open(copy) as doc:
        assert repr(doc) == f"<lectern.Document {str(copy)!r} 3 pages>"
        copy.write_bytes(SAMPLE.read_bytes())
        assert doc.text() == lectern.text(SAMPLE)
    assert doc.closed


def test_threads_share_a_document() -> None:
    with lectern.open(SAMPLE.read_bytes()) as doc:
        want = [lectern.page_text(SAMPLE, n) for n in range(1, len(doc) + 1)]
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            got = list(pool.map(lambda i: doc[i % len(doc)], range(400)))
            texts = list(pool.map(lambda _: doc.text(), range(40)))
        assert got == [want[i % len(want)] for i in range(400)]
        assert texts == [lectern.text(SAMPLE)] * 40


def test_close_waits_for_the_calls_under_way() -> None:
    doc = lectern.open(SAMPLE.read_bytes())
    want = lectern.text(SAMPLE)

    def use(_: int) -> str:
        try:
            return "same" if doc.text() == want else "different"
        except ValueError:
            return "closed"

    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        results = [pool.submit(use, i) for i in range(200)]
        doc.close()
        seen = {r.result() for r in results}
    assert "different" not in seen and doc.closed
