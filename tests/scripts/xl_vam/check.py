# Reads the block that xl vecwrite left in the saved workbook: values and
# their number format, and the cells it must not have touched.
import sys
import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active
def show(refs):
    for ref in refs:
        c = ws[ref]
        print(ref, c.value, c.number_format)
show(["B15", "G15", "B16", "G16", "B17", "G17", "H15", "A15"])
show(["B20", "B22", "C20", "C22", "F20", "F22", "D20", "B23"])
