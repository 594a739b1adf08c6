# Runs a second session in the same kuvo program (the parent of the shell
# that runs this file), showing the warning's full path relative to the
# case's folder, which changes from run to run.
kuvo=$(readlink "/proc/$(awk '{print $4}' /proc/$PPID/stat)/exe")
"$kuvo" --answer ok --batch changed.add < /dev/null 2> /dev/null | sed "s|$PWD/|./|"
