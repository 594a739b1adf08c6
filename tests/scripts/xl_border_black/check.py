# Style and colour of the top, bottom, left and right line of each cell: the RGB
# of the line, or "auto" for a line saved with no colour of its own (the office
# saves a black line so; a red line left in place would read FF0000).
import sys
import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active


def line(side):
    if side.style is None:
        return "None"
    rgb = side.color.rgb if side.color is not None else None
    return "%s/%s" % (side.style, rgb[-6:] if isinstance(rgb, str) else "auto")


for ref in ["B2", "C3", "E2", "G2"]:
    b = ws[ref].border
    print(ref, line(b.top), line(b.bottom), line(b.left), line(b.right))
