# Builds the workbook the case reads: monthly dates of 1990 in column A with
# June's cell left empty, and in column B a value for every month, June's too
# (the month number plus 100, so each value tells which row it came from).
# Row 15 holds a run of years with 1993's cell empty, for the annual read.
import datetime
import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws["A1"], ws["B1"] = "Month", "sales"
for m in range(1, 13):
    if m != 6:
        ws.cell(1 + m, 1, datetime.datetime(1990, m, 1)).number_format = "yyyy-mm-dd"
    ws.cell(1 + m, 2, 100 + m)
for i, y in enumerate(range(1990, 1996)):
    if y != 1993:
        ws.cell(15, 2 + i, datetime.datetime(y, 1, 1)).number_format = "yyyy"
    ws.cell(16, 2 + i, y - 1000)
wb.save("dates.xlsx")
