#!/usr/bin/python3
"""Writes the workbook fixtures of tst_workbook into this folder.

The same goods rows are written by several programs: xlwt (.xls, shared strings), openpyxl
(.xlsx, shared strings), LibreOffice Calc through its Python bridge (.xls and .xlsx with formulas
and their stored results, and the password-protected .xls), and by hand (.xlsx with inline
strings, formulas with stored results, cells and rows without references, the first worksheet in
sheet3.xml), and an Excel 95 (BIFF5) workbook record by record, since no writer at hand makes one.
The password-protected .xlsx is encrypted here (and decrypted again with
msoffcrypto-tool, which writes no such files itself). The damaged files are cut or altered copies.

Needs the Debian packages python3-xlwt, python3-openpyxl, python3-msoffcrypto-tool,
libreoffice-calc-nogui and python3-uno.
Run with the system Python: /usr/bin/python3 tests/goods/workbooks/make.py
"""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

import openpyxl
import xlwt
from openpyxl.chart import BarChart, Reference

HERE = os.path.dirname(os.path.abspath(__file__))

TITLES = ["일련번호", "상품명", "바코드", "규격", "매입가", "판매가1", "판매가2", "판매가3", "현재재고"]
LONG_NAME = ("가나다라마바사아자차" * 7)            # 70 characters
LONG_BARCODE = "1234567890123456789012345"        # 25 characters
LONG_SPEC = "규격" * 32 + "끝"                    # 65 characters

# A cell: ("s", text), ("n", number), ("f", formula, stored result) or None (empty).
# Rows are sheet rows from 1; None is an empty row.
GOODS = [
    [("s", t) for t in TITLES],
    [("n", 1), ("s", "사과"), ("s", "8801234567890"), ("s", "10kg"), ("n", 12000), ("n", 15000), ("n", 14500),
     ("f", "F2-1000", 14000), ("n", 30)],
    [("n", 2), ("s", "신라면 멀티팩"), ("n", 8801043014830), ("s", "120g x 5"), ("n", 3250.5), ("n", 4500),
     ("n", 4300), ("n", 4100), ("n", 100)],
    [("n", 3), ("s", "Coca-Cola 500ml"), None, None, ("n", 800), ("n", 1200), ("n", 1100), ("n", 1000), None],
    [("n", 4), ("f", '"사과"&"즙"', "사과즙"), ("s", "1234"), ("f", '"1"&"L"', "1L"), ("s", "1,500"),
     ("s", " 2,000 "), ("s", "-"), ("n", 1999.5), ("n", 12.5)],
    None,
    [("n", 5), ("s", LONG_NAME), ("s", LONG_BARCODE), ("s", LONG_SPEC), ("n", 1000), ("n", 2000), ("n", 1900),
     ("n", 1800), ("n", 5)],
    [None, ("s", "이름만")],
]


def value_of(cell):
    """What a writer that stores no formulas writes instead: the result."""
    return cell[2] if cell[0] == "f" else cell[1]


def write_xlwt(path, rows, sheet_name="상품", extra=None):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet(sheet_name)
    for r, row in enumerate(rows):
        for c, cell in enumerate(row or []):
            if cell is not None:
                ws.write(r, c, value_of(cell))
    if extra:
        extra(wb, ws)
    wb.save(path)


def write_openpyxl(rows, sheet_name="상품", formulas=False):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = sheet_name
    for r, row in enumerate(rows, start=1):
        for c, cell in enumerate(row or [], start=1):
            if cell is None:
                continue
            if cell[0] == "f" and formulas:
                ws.cell(row=r, column=c, value="=" + cell[1])   # openpyxl stores no result
            else:
                ws.cell(row=r, column=c, value=value_of(cell))
    return wb


def column_name(c):
    name = ""
    c += 1
    while c:
        c, rem = divmod(c - 1, 26)
        name = chr(65 + rem) + name
    return name


def xml_text(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def number_text(v):
    return repr(v) if isinstance(v, float) else str(v)


def handmade_xlsx(path, sheet_xml, second_sheet_xml=None, shared=None):
    """A package as a spreadsheet program writes it, with the first worksheet in sheet3.xml and,
    when given, a second worksheet in sheet1.xml listed after it."""
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    sheets = '<sheet name="상품" sheetId="3" r:id="rId7"/>'
    rels = f'<Relationship Id="rId7" Type="{rel}/worksheet" Target="worksheets/sheet3.xml"/>'
    types = ('<Override PartName="/xl/worksheets/sheet3.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>')
    if second_sheet_xml is not None:
        sheets += '<sheet name="Sheet1" sheetId="1" r:id="rId1"/>'
        rels += f'<Relationship Id="rId1" Type="{rel}/worksheet" Target="/xl/worksheets/sheet1.xml"/>'
        types += ('<Override PartName="/xl/worksheets/sheet1.xml" '
                  'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>')
    if shared is not None:
        rels += f'<Relationship Id="rId9" Type="{rel}/sharedStrings" Target="sharedStrings.xml"/>'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" '
                   'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   + types + '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>')
        z.writestr("xl/workbook.xml",
                   f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook {ns} {rns}>'
                   f'<sheets>{sheets}</sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   + rels + '</Relationships>')
        z.writestr("xl/worksheets/sheet3.xml",
                   f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet {ns}>'
                   f'<sheetData>{sheet_xml}</sheetData></worksheet>')
        if second_sheet_xml is not None:
            z.writestr("xl/worksheets/sheet1.xml",
                       f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet {ns}>'
                       f'<sheetData>{second_sheet_xml}</sheetData></worksheet>')
        if shared is not None:
            items = "".join(shared)
            z.writestr("xl/sharedStrings.xml",
                       f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst {ns}>{items}</sst>')


def handmade_goods_sheet():
    """The goods rows with inline strings, stored formula results, and references left out: rows
    after the first without r, and the cells of every other row without r."""
    out = []
    for r, row in enumerate(GOODS, start=1):
        if row is None:
            continue
        with_refs = r % 2 == 0
        cells = []
        for c, cell in enumerate(row):
            if cell is None:
                if not with_refs:
                    cells.append("<c/>")   # keeps the position of the next cell without a reference
                continue
            ref = f' r="{column_name(c)}{r}"' if with_refs else ""
            kind = cell[0]
            if kind == "s":
                cells.append(f'<c{ref} t="inlineStr"><is><t xml:space="preserve">{xml_text(cell[1])}</t></is></c>')
            elif kind == "n":
                cells.append(f"<c{ref}><v>{number_text(cell[1])}</v></c>")
            elif isinstance(cell[2], str):
                cells.append(f'<c{ref} t="str"><f>{xml_text(cell[1])}</f><v>{xml_text(cell[2])}</v></c>')
            else:
                cells.append(f"<c{ref}><f>{xml_text(cell[1])}</f><v>{number_text(cell[2])}</v></c>")
        # The first two rows carry their numbers; the rest count on from the row before, so the
        # empty sheet row 6 is written as an empty row element.
        rref = f' r="{r}"' if r <= 2 else ""
        out.append(f"<row{rref}>{''.join(cells)}</row>")
        if r == 5:
            out.append("<row/>")
    return "".join(out)


class Calc:
    """LibreOffice Calc, headless, through its Python bridge."""

    def __init__(self, tmp):
        import uno  # noqa: F401  (only here: the other writers need no office suite)
        self.uno = uno
        profile = "file://" + os.path.join(tmp, "profile")
        self.proc = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
             "-env:UserInstallation=" + profile, "--accept=pipe,name=varenworkbooks;urp;"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(120):
            try:
                self.ctx = resolver.resolve("uno:pipe,name=varenworkbooks;urp;StarOffice.ComponentContext")
                break
            except Exception:
                time.sleep(0.5)
        else:
            raise RuntimeError("LibreOffice did not start")
        self.desktop = self.ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)

    def prop(self, name, value):
        from com.sun.star.beans import PropertyValue
        p = PropertyValue()
        p.Name = name
        p.Value = value
        return p

    def write(self, path, rows, filter_name, password=None, sheet_name="상품"):
        doc = self.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (self.prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = sheet_name
        for r, row in enumerate(rows):
            for c, cell in enumerate(row or []):
                if cell is None:
                    continue
                target = sheet.getCellByPosition(c, r)
                if cell[0] == "s":
                    target.setString(cell[1])
                elif cell[0] == "n":
                    target.setValue(float(cell[1]))
                else:
                    target.setFormula("=" + cell[1])
        doc.calculateAll()
        props = [self.prop("FilterName", filter_name), self.prop("Overwrite", True)]
        if password:
            props.append(self.prop("Password", password))
        doc.storeToURL(self.uno.systemPathToFileUrl(path), tuple(props))
        doc.close(True)

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def compound_document(streams):
    """A compound document (version 3, 512-byte sectors) holding the given top-level streams;
    streams under 4096 bytes go into the mini stream, as the format requires."""
    sect, free, end, fatsect, nostream = 512, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
    sectors, fat = [None], [fatsect]   # sector 0: the allocation table, filled in last

    def alloc(data):
        count = max(1, (len(data) + sect - 1) // sect)
        start = len(sectors)
        for i in range(count):
            sectors.append(data[i * sect:(i + 1) * sect].ljust(sect, b"\0"))
            fat.append(start + i + 1 if i < count - 1 else end)
        return start

    mini, minifat, starts = b"", [], {}
    for name, data in streams.items():
        if len(data) < 4096:
            count = max(1, (len(data) + 63) // 64)
            starts[name] = len(minifat)
            minifat += [len(minifat) + i + 1 if i < count - 1 else end for i in range(count)]
            mini += data.ljust(count * 64, b"\0")
    minifat_start = alloc(b"".join(v.to_bytes(4, "little") for v in minifat).ljust(sect, b"\xff"))
    mini_start = alloc(mini)
    for name, data in streams.items():
        if len(data) >= 4096:
            starts[name] = alloc(data)

    def entry(name, kind, right, child, start, size):
        raw = name.encode("utf-16-le")
        return (raw.ljust(64, b"\0") + (len(raw) + 2).to_bytes(2, "little") + bytes([kind, 1])
                + nostream.to_bytes(4, "little") + right.to_bytes(4, "little") + child.to_bytes(4, "little")
                + b"\0" * 36 + start.to_bytes(4, "little") + size.to_bytes(8, "little"))

    # The root's children as a chain of right links, in the format's name order.
    names = sorted(streams, key=lambda n: (len(n), n.upper()))
    dir_data = entry("Root Entry", 5, nostream, 1, mini_start, len(mini))
    for i, name in enumerate(names):
        right = i + 2 if i + 1 < len(names) else nostream
        dir_data += entry(name, 2, right, nostream, starts[name], len(streams[name]))
    while len(dir_data) % sect:
        dir_data += b"\0" * 68 + b"\xff" * 12 + b"\0" * 48   # an unused entry
    dir_start = alloc(dir_data)
    assert len(fat) <= sect // 4
    sectors[0] = b"".join(v.to_bytes(4, "little") for v in fat).ljust(sect, b"\xff")
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16 + (0x3E).to_bytes(2, "little") + (3).to_bytes(2, "little")
              + (0xFFFE).to_bytes(2, "little") + (9).to_bytes(2, "little") + (6).to_bytes(2, "little") + b"\0" * 6
              + (0).to_bytes(4, "little") + (1).to_bytes(4, "little") + dir_start.to_bytes(4, "little")
              + (0).to_bytes(4, "little") + (4096).to_bytes(4, "little") + minifat_start.to_bytes(4, "little")
              + (1).to_bytes(4, "little") + end.to_bytes(4, "little") + (0).to_bytes(4, "little")
              + (0).to_bytes(4, "little") + b"\xff" * (4 * 108))
    return header + b"".join(sectors)


def encrypt_package(src, dst, password):
    """A password-protected .xlsx as Office 2007 writes one (standard encryption: AES-128, SHA-1,
    a compound document with EncryptionInfo and EncryptedPackage), checked by decrypting it again."""
    from hashlib import sha1
    import msoffcrypto
    from cryptography.hazmat.backends import default_backend
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    from msoffcrypto.method.ecma376_standard import ECMA376Standard

    with open(src, "rb") as f:
        package = f.read()
    salt = bytes(range(16))
    verifier = bytes(range(16, 32))
    key = ECMA376Standard.makekey_from_password(password, 0x660E, 0x8004, 0x18, 128, 16, salt)
    aes = Cipher(algorithms.AES(key), modes.ECB(), backend=default_backend()).encryptor()
    encrypted_verifier = aes.update(verifier)
    encrypted_hash = aes.update(sha1(verifier).digest().ljust(32, b"\0"))
    csp = "Microsoft Enhanced RSA and AES Cryptographic Provider\0".encode("utf-16-le")
    header = b"".join(v.to_bytes(4, "little") for v in (0x24, 0, 0x660E, 0x8004, 128, 0x18, 0, 0)) + csp
    info = ((3).to_bytes(2, "little") + (2).to_bytes(2, "little") + (0x24).to_bytes(4, "little")
            + len(header).to_bytes(4, "little") + header
            + (16).to_bytes(4, "little") + salt + encrypted_verifier + (20).to_bytes(4, "little") + encrypted_hash)
    padded = package.ljust((len(package) + 15) // 16 * 16, b"\0")
    body = len(package).to_bytes(8, "little") + aes.update(padded) + aes.finalize()
    with open(dst, "wb") as f:
        f.write(compound_document({"EncryptionInfo": info, "EncryptedPackage": body}))

    with open(dst, "rb") as f:
        office = msoffcrypto.OfficeFile(f)
        office.load_key(password=password, verify_password=True)
        plain = io.BytesIO()
        office.decrypt(plain)
    assert plain.getvalue() == package, "the encrypted package does not decrypt to the original"


def excel95_workbook(path):
    """An Excel 5/95 workbook (BIFF5, Korean code page 949) as that version writes one: texts in
    8-bit code page bytes, a number, a formula with a text result, a boolean and an error value."""
    import struct

    def record(kind, data):
        return struct.pack("<HH", kind, len(data)) + data

    def cp949(text):
        return text.encode("cp949")

    def label(row, col, text):
        raw = cp949(text)
        return record(0x0204, struct.pack("<HHHH", row, col, 0, len(raw)) + raw)

    def number(row, col, value):
        return record(0x0203, struct.pack("<HHHd", row, col, 0, value))

    sheet = record(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0x0DBB, 0x07CC))
    sheet += record(0x0200, struct.pack("<HHHHH", 0, 3, 0, 9, 0))
    for c, title in enumerate(TITLES):
        sheet += label(0, c, title)
    sheet += number(1, 0, 1)
    # ="사과"&"주스", its result in the STRING record that follows
    result = b"\x00\x00\x00\x00\x00\x00\xff\xff"
    formula = b"\x17" + bytes([4]) + cp949("사과") + b"\x17" + bytes([4]) + cp949("주스") + b"\x08"
    sheet += record(0x0006, struct.pack("<HHH", 1, 1, 0) + result + struct.pack("<HIH", 0, 0, len(formula)) + formula)
    raw = cp949("사과주스")
    sheet += record(0x0207, struct.pack("<H", len(raw)) + raw)
    sheet += label(1, 2, "8801234567890")
    sheet += record(0x0205, struct.pack("<HHHBB", 1, 3, 0, 1, 0))          # TRUE
    sheet += number(1, 4, 1500)
    sheet += record(0x0205, struct.pack("<HHHBB", 2, 4, 0, 0x07, 1))       # #DIV/0!
    sheet += number(2, 0, 2)
    sheet += record(0x000A, b"")

    name = cp949("상품")
    xf = struct.pack("<HHHHHHHH", 0, 0, 0x0001, 0x0020, 0, 0, 0, 0)
    head = record(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0x0DBB, 0x07CC))
    head += record(0x0042, struct.pack("<H", 949))
    head += b"".join(record(0x00E0, xf) for _ in range(16))
    boundsheet_size = 4 + 4 + 2 + 1 + len(name)
    tail = record(0x000A, b"")
    offset = len(head) + boundsheet_size + len(tail)
    globals_ = head + record(0x0085, struct.pack("<IBBB", offset, 0, 0, len(name)) + name) + tail
    with open(path, "wb") as f:
        f.write(compound_document({"Book": globals_ + sheet}))


def cut_in_half(src, dst):
    with open(src, "rb") as f:
        data = f.read()
    with open(dst, "wb") as f:
        f.write(data[: len(data) // 2])


def damage_zip_entry(src, dst, entry):
    """Flips bytes inside the compressed data of one entry: the archive still opens, the entry
    does not unpack (or fails its CRC)."""
    with zipfile.ZipFile(src) as z:
        info = z.getinfo(entry)
    with open(src, "rb") as f:
        data = bytearray(f.read())
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    middle = start + info.compress_size // 2
    for i in range(middle, min(middle + 16, start + info.compress_size)):
        data[i] ^= 0x5A
    with open(dst, "wb") as f:
        f.write(data)


def loop_fat_chain(src, dst):
    """Points the workbook stream's first sector at itself: a chain that never ends."""
    with open(src, "rb") as f:
        data = bytearray(f.read())
    sector = 1 << int.from_bytes(data[0x1E:0x20], "little")
    first_dir = int.from_bytes(data[0x30:0x34], "little")
    dir_at = (first_dir + 1) * sector
    workbook = None
    for e in range(sector // 128):
        at = dir_at + 128 * e
        if data[at:at + 16] == "Workbook".encode("utf-16-le"):
            workbook = at
    start = int.from_bytes(data[workbook + 116:workbook + 120], "little")
    fat_sector = int.from_bytes(data[0x4C:0x50], "little")
    fat_at = (fat_sector + 1) * sector + 4 * start
    data[fat_at:fat_at + 4] = start.to_bytes(4, "little")
    with open(dst, "wb") as f:
        f.write(data)


def rename_stream(src, dst, old, new):
    """The same compound document with its workbook stream under another program's name."""
    assert len(old) == len(new)
    with open(src, "rb") as f:
        data = f.read()
    data = data.replace(old.encode("utf-16-le"), new.encode("utf-16-le"), 1)
    with open(dst, "wb") as f:
        f.write(data)


def main():
    out = HERE
    tmp = tempfile.mkdtemp(prefix="varen-workbooks-")
    try:
        # The same rows by every writer.
        write_xlwt(os.path.join(out, "goods_xlwt.xls"), GOODS)
        write_openpyxl(GOODS).save(os.path.join(out, "goods_openpyxl.xlsx"))
        handmade_xlsx(os.path.join(out, "goods_handmade.xlsx"), handmade_goods_sheet(),
                      second_sheet_xml='<row r="1"><c r="A1" t="inlineStr"><is><t>다른 시트</t></is></c></row>')

        calc = Calc(tmp)
        try:
            calc.write(os.path.join(out, "goods_calc.xls"), GOODS, "MS Excel 97")
            calc.write(os.path.join(out, "goods_calc.xlsx"), GOODS, "Calc MS Excel 2007 XML")
            calc.write(os.path.join(out, "password.xls"), GOODS, "MS Excel 97", password="1234")
            # A formula whose stored result is an error value, in a price column.
            calc.write(os.path.join(out, "formula_error.xls"),
                       [GOODS[0], [("n", 1), ("s", "배"), None, None, ("f", "1/0", None)]], "MS Excel 97")
            # A formula text result longer than one record holds (it goes on in CONTINUE records).
            calc.write(os.path.join(out, "long_formula_text.xls"),
                       [GOODS[0], [("n", 1), ("f", 'REPT("가";5000)', "가" * 5000)]], "MS Excel 97")
        finally:
            calc.close()

        # Many rows: sheet data far longer than one read of the unpacked part, and an .xls whose
        # shared strings go on in CONTINUE records.
        many = [GOODS[0]] + [[("n", i), ("s", f"상품 {i}"), ("s", f"880{i:010d}"), ("s", "1개"), ("n", i * 10),
                              ("n", i * 12), ("n", i * 11), ("n", i * 10 + 0.5), ("n", i)] for i in range(1, 1001)]
        write_xlwt(os.path.join(out, "many_rows.xls"), many)
        write_openpyxl(many).save(os.path.join(out, "many_rows.xlsx"))

        excel95_workbook(os.path.join(out, "goods_excel95.xls"))

        # Booleans and error values as cells of their own.
        def bool_and_error(wb, ws):
            ws.row(1).set_cell_boolean(1, True)
            ws.row(1).set_cell_error(4, 0x2A)   # #N/A
        write_xlwt(os.path.join(out, "bool_error.xls"), [GOODS[0], [("n", 1)]], extra=bool_and_error)
        handmade_xlsx(os.path.join(out, "bool_error.xlsx"),
                      '<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                      '<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="b"><v>1</v></c><c r="E2" t="e"><v>#N/A</v></c></row>',
                      shared=['<si><t>일련번호</t></si>'])
        # Shared strings with rich-text runs, a phonetic guide and an escaped control character.
        handmade_xlsx(os.path.join(out, "rich_text.xlsx"),
                      '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>',
                      shared=['<si><r><rPr><b/></rPr><t>굵은</t></r><r><t xml:space="preserve"> 글씨</t></r></si>',
                              '<si><t>漢字_x000D_줄</t><rPh sb="0" eb="2"><t>한자</t></rPh></si>'])

        # A formula without a stored result (openpyxl calculates nothing).
        write_openpyxl(GOODS[:2], formulas=True).save(
            os.path.join(out, "formula_no_value.xlsx"))

        # A chart sheet in front of the first worksheet.
        wb = write_openpyxl(GOODS)
        chart_sheet = wb.create_chartsheet("차트", 0)
        chart = BarChart()
        chart.add_data(Reference(wb["상품"], min_col=5, min_row=1, max_row=4), titles_from_data=True)
        chart_sheet.add_chart(chart)
        wb.save(os.path.join(out, "chart_first.xlsx"))

        # An empty first sheet (the goods on the second), and a title row alone.
        write_xlwt(os.path.join(out, "empty_sheet.xls"), [], sheet_name="빈 시트",
                   extra=lambda wb, ws: [wb.add_sheet("상품").write(0, 0, "일련번호")])
        wb = write_openpyxl([], sheet_name="빈 시트")
        wb.create_sheet("상품").cell(row=1, column=1, value="일련번호")
        wb.save(os.path.join(out, "empty_sheet.xlsx"))
        write_xlwt(os.path.join(out, "header_only.xls"), GOODS[:1])
        write_openpyxl(GOODS[:1]).save(os.path.join(out, "header_only.xlsx"))

        # What is no workbook, and what is a damaged one.
        with open(os.path.join(out, "not_workbook.xls"), "w", encoding="utf-8") as f:
            f.write("일련번호,상품명,바코드\r\n1,사과,8801234567890\r\n")
        with zipfile.ZipFile(os.path.join(out, "not_workbook.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("_rels/.rels",
                       '<?xml version="1.0" encoding="UTF-8"?>'
                       '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                       '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                       'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
            z.writestr("word/document.xml",
                       '<?xml version="1.0" encoding="UTF-8"?><w:document '
                       'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>')
        rename_stream(os.path.join(out, "goods_xlwt.xls"), os.path.join(out, "other_compound.xls"),
                      "Workbook", "Contents")
        encrypt_package(os.path.join(out, "goods_openpyxl.xlsx"), os.path.join(out, "password.xlsx"), "1234")
        cut_in_half(os.path.join(out, "goods_xlwt.xls"), os.path.join(out, "truncated.xls"))
        cut_in_half(os.path.join(out, "goods_openpyxl.xlsx"), os.path.join(out, "truncated.xlsx"))
        loop_fat_chain(os.path.join(out, "goods_xlwt.xls"), os.path.join(out, "damaged.xls"))
        damage_zip_entry(os.path.join(out, "goods_openpyxl.xlsx"), os.path.join(out, "damaged.xlsx"),
                         "xl/worksheets/sheet1.xml")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
