# The first workbook holds what was written before its save; the second lacks
# the cell written after its save, which the exit warned about.
import openpyxl

for name in ["saved.xlsx", "changed.xlsx"]:
    ws = openpyxl.load_workbook(name).active
    print(name, ws["A1"].value, ws["A2"].value)
