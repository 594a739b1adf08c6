# Reads the workbook that kuvo saved with openpyxl: what an outside program finds in it.
import sys
import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active
for r in range(1, 13):
    a, b = ws.cell(r, 1), ws.cell(r, 2)
    av = a.value.date().isoformat() if a.is_date else repr(a.value)
    print(f"{a.coordinate} {a.data_type} {av:12} {b.coordinate} {b.data_type} {b.value!r:10} {b.number_format}")
