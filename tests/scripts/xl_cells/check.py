# Reads the workbook that kuvo saved with openpyxl (cells, formats, formulas)
# and the sheet's own XML for the raised characters, which openpyxl 3.0 does
# not report.
import re
import sys
import zipfile
import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
for ref in ["A1", "A2", "A3", "B3", "B4", "B5", "B6", "B7", "A4", "C4", "D4", "E4", "D3", "E5", "G1", "G11"]:
    c = ws[ref]
    print(f"{ref} {c.data_type} {c.value!r} {c.number_format}")
with zipfile.ZipFile(sys.argv[1]) as z:
    shared = z.read("xl/sharedStrings.xml").decode()
runs = re.findall(r"<r>(.*?)</r>", shared)
for r in runs:
    text = re.search(r"<t[^>]*>(.*?)</t>", r).group(1)
    print("run", text, "superscript" if 'vertAlign val="superscript"' in r else "plain")
