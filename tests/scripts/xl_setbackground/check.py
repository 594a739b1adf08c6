# The fill of each cell written: its colour, or None.
import sys
import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in ["A1", "A2", "B1", "B2", "B3", "C1", "D1", "E1", "F1", "A3"]:
    fill = ws[ref].fill
    print(ref, repr(ws[ref].value), str(fill.fgColor.rgb)[-6:] if fill.fill_type == "solid" else None)
