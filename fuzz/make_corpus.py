#!/usr/bin/python3
"""Writes the seeds of fuzz_xlsx into corpus/xlsx: the parts of the .xlsx fixtures of the tests, in
the order fuzz_xlsx expects them, split by "\\n#part\\n". fuzz_xls and fuzz_workbook take the
fixture files themselves (tests/goods/workbooks) as their seeds.

Run with the system Python: /usr/bin/python3 fuzz/make_corpus.py
"""
import os
import posixpath
import re
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "goods", "workbooks")
OUT = os.path.join(HERE, "corpus", "xlsx")
SEPARATOR = b"\n#part\n"


def target(rels, type_end):
    m = re.search(rb'Type="[^"]*/' + type_end + rb'"[^>]*Target="([^"]+)"', rels) or \
        re.search(rb'Target="([^"]+)"[^>]*Type="[^"]*/' + type_end + rb'"', rels)
    return m.group(1).decode() if m else None


def parts(path):
    """Relationships, workbook, its relationships, first listed sheet, shared strings; written
    into the names fuzz_xlsx gives them, so the relationships are rewritten to match."""
    with zipfile.ZipFile(path) as z:
        names = {n.lower(): n for n in z.namelist()}
        read = lambda n: z.read(names[n.lower()]) if n and n.lower() in names else b""
        workbook_rels = read("xl/_rels/workbook.xml.rels")
        sheet = target(workbook_rels, b"worksheet")
        strings = target(workbook_rels, b"sharedStrings")
        resolve = lambda t: t.lstrip("/") if t.startswith("/") else posixpath.normpath(posixpath.join("xl", t))
        sheet_part = read(resolve(sheet)) if sheet else b""
        strings_part = read(resolve(strings)) if strings else b""
    rel = b"http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    return [
        b'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        b'<Relationship Id="rId1" Type="' + rel + b'/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        b'<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="' + rel + b'">'
        b'<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
        b'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        b'<Relationship Id="rId1" Type="' + rel + b'/worksheet" Target="worksheets/sheet1.xml"/>'
        b'<Relationship Id="rId2" Type="' + rel + b'/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
        sheet_part,
        strings_part,
    ]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in sorted(os.listdir(FIXTURES)):
        if not name.endswith(".xlsx"):
            continue
        try:
            content = SEPARATOR.join(parts(os.path.join(FIXTURES, name)))
        except (zipfile.BadZipFile, KeyError, zlib_error()):
            continue
        if len(content) > 32768:
            continue   # longer than the fuzz runs' inputs
        with open(os.path.join(OUT, name[:-5] + ".parts"), "wb") as f:
            f.write(content)


def zlib_error():
    import zlib
    return zlib.error


if __name__ == "__main__":
    main()
