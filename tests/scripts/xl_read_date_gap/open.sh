# An add file that opens the workbook by its full name, which xl open takes
# without printing it: the results stay the same in any folder.
printf 'xl open "%s/dates.xlsx"\n' "$PWD" > open.add
