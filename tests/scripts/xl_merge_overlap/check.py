# The merged blocks of the saved workbook.
import sys
import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active
print("merged", sorted(str(r) for r in ws.merged_cells.ranges))
