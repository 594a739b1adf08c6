# An add file that opens the saved workbook by its full name, which xl open
# takes without printing it: the results stay the same in any folder.
printf 'xl open "%s/out.xlsx"\n' "$PWD" > reopen.add
