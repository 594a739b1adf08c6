# Reads the formats, borders, sizes, merged cells, panes and gridlines that
# the xl commands left in the three saved workbooks.
import openpyxl

def rgb(color):
    return None if color is None or color.rgb is None else str(color.rgb)[-6:]

ws = openpyxl.load_workbook("fmt1.xlsx").active
for ref in ["A1", "D3", "E3", "A5", "A6", "A8", "A9"]:
    f = ws[ref].font
    print(ref, "bold", f.b, "size", f.sz, "color", rgb(f.color))
for ref in ["B5", "B6", "A1"]:
    print(ref, "underline", ws[ref].font.u)
for ref in ["C5", "C6"]:
    print(ref, "wrap", ws[ref].alignment.wrap_text, "italic", ws[ref].font.i)
for ref in ["A10", "B11", "C10"]:
    fill = ws[ref].fill
    print(ref, "fill", fill.fill_type, rgb(fill.fgColor) if fill.fill_type else None)
for ref in ["A16", "D16", "A15", "A13"]:
    b = ws[ref].border.bottom
    print(ref, "bottom", b.style, rgb(b.color) if b.style else None)
for ref in ["A18", "B20", "A22"]:
    b = ws[ref].border
    print(ref, "edges", b.top.style, b.bottom.style, b.left.style)
print("widths", *(round(ws.column_dimensions[c].width) for c in "BCE"))
print("row 5 height", ws.row_dimensions[5].height)
print("A30", ws["A30"].value, "A31", ws["A31"].value, "H1", ws["H1"].value, "I1", ws["I1"].value)
print("merged", sorted(str(r) for r in ws.merged_cells.ranges))
def view(name, ws):
    v = ws.sheet_view
    p = v.pane
    split = (p.xSplit, p.ySplit, p.topLeftCell, p.state) if p else None
    print(name, "panes", split, "top", v.topLeftCell, "grid", v.showGridLines, "grid colour", v.colorId)
view("fmt1.xlsx", ws)
for name in ["fmt2.xlsx", "fmt3.xlsx"]:
    view(name, openpyxl.load_workbook(name).active)
