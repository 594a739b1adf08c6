# The texts of the chart's title and its value-axis title as the saved file
# holds them: the title's runs and line breaks, in order, and every place
# the subtitle's words appear in the chart.
import re
import sys
import zipfile

z = zipfile.ZipFile(sys.argv[1])
for n in sorted(n for n in z.namelist() if re.match(r"xl/charts/chart\d+\.xml$", n)):
    x = z.read(n).decode()
    titles = re.findall(r"<c:title>.*?</c:title>", x, re.S)
    for t in titles:
        print("title", repr("".join(re.findall(r"<a:t>([^<]*)</a:t>", t)).replace("&#10;", "\n")))
    print("subtitle shown", len(re.findall(r"in 1990 prices", x)), "time(s)")
