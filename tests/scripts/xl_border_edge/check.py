# The border lines of each cell: top, bottom, left, right, diagonal down.
import sys
import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in ["B2", "D2", "F2", "H2", "J2", "B5", "B6", "B7", "D5", "E6"]:
    b = ws[ref].border
    diagonal = b.diagonal.style if b.diagonalDown else None
    print(ref, b.top.style, b.bottom.style, b.left.style, b.right.style, diagonal)
