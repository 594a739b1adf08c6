# The cells of the missing values are empty, not a blank; the others hold
# their numbers.
import sys
import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in ["A1", "A2", "A3", "C3", "C4", "C5", "D1", "E1", "F1", "H5", "H6", "H7"]:
    print(ref, repr(ws[ref].value))
