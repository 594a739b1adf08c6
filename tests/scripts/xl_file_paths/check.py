# The workbooks went into the folder out, under the names given; nothing was
# written beside it in the case's folder (out.xls) or into run.d.
import os
import openpyxl

for name in ["out/book.xlsx", "out/quoted.xlsx"]:
    print(name, openpyxl.load_workbook(name).active["A1"].value)
print(sorted(f for f in os.listdir(".") if f.startswith("out")), sorted(os.listdir("run.d")))
