# Opens the saved workbooks by their relative paths in a second session of
# the same kuvo program, showing the opened paths relative to the case's
# folder, which changes from run to run.
kuvo=$(readlink "/proc/$(awk '{print $4}' /proc/$PPID/stat)/exe")
"$kuvo" --answer ok --batch open.add < /dev/null 2> /dev/null | sed "s|$PWD/|./|"
