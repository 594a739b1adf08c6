# The cell ranges each chart of the saved file draws its series from, chart
# by chart, so a run given by its column number shows as a series of its own.
import re
import sys
import zipfile

z = zipfile.ZipFile(sys.argv[1])
names = [n for n in z.namelist() if re.match(r"xl/charts/chart\d+\.xml$", n)]
for n in sorted(names, key=lambda n: int(re.search(r"(\d+)\.xml$", n).group(1))):
    x = z.read(n).decode()
    refs = [re.sub(r"^.*!", "", f) for f in re.findall(r"<c:val>.*?<c:f>([^<]*)</c:f>", x, re.S)]
    print("chart", " ".join(refs))
