# The conditional formats of the saved workbook, range by range.
import sys
import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active
for cf in sorted(ws.conditional_formatting, key=lambda c: str(c.sqref)):
    for rule in cf.rules:
        font = rule.dxf.font if rule.dxf else None
        print(cf.sqref, rule.type, rule.operator, rule.formula,
              "bold" if font and font.b else "", "italic" if font and font.i else "")
