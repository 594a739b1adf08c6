// A workbook of 1,999 rows by 200 columns written as a user would: 200 xl
// write commands, one series of 1,999 periods down each column with the
// two-decimals format, then xl save to .xlsx and xl exit; against openpyxl
// (/usr/bin/python3) writing the same cells with the same number format and
// saving. Both end to end: the office is started and ended inside kuvo's
// time, the interpreter and openpyxl's import inside openpyxl's. Prints the
// medians of interleaved runs and their ratio, and the calls on the office.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchkit.h"
#include "bench/cmdkit.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlline.h"

namespace {

constexpr int nseries = 200, periods = 1999, first = 1800;

// kuvo: the commands a script would run, timed from the office's start to its end.
struct Phases {
    double start = 0, write = 0, save = 0, exit = 0;
};
Phases phases;

double kuvoRun(long& calls) {
    std::remove("kuvo.xlsx");
    const std::string range = " " + std::to_string(first) + " " + std::to_string(first + periods - 1);
    const auto t0 = BenchClock::now();
    if (xlLine("open wb") != 0) return -1;
    const auto t1 = BenchClock::now();
    const long c0 = theExcel.backend()->calls();
    for (int s = 0; s < nseries; ++s)
        if (xlLine("write " + Excel::ColNumToLetters(s + 1) + " 1 down s" + std::to_string(s) + range) != 0) return -1;
    const auto t2 = BenchClock::now();
    if (xlLine("save kuvo.xlsx") != 0) return -1;
    const auto t3 = BenchClock::now();
    calls = theExcel.backend()->calls() - c0;
    if (xlLine("exit") != 0) return -1;
    const auto t4 = BenchClock::now();
    phases = {millis(t0, t1), millis(t1, t2), millis(t2, t3), millis(t3, t4)};
    return millis(t0, t4);
}

// openpyxl: the same values (series s, period i holds s + i/64) and format.
double peerRun() {
    std::remove("peer.xlsx");
    const auto t0 = BenchClock::now();
    const int rc = std::system("/usr/bin/python3 peer.py");
    const double ms = millis(t0, BenchClock::now());
    return rc == 0 ? ms : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char dir[] = "/tmp/kuvo-xlbook-XXXXXX";
    if (!intotempfolder(dir)) return 1;
    if (!std::getenv("KUVO_BENCH_SAY")) quiethost();
    annualworkspace(first, periods);
    if (!addrampseries(0, nseries - 1, periods)) return 1;
    std::ofstream("peer.py") << "import openpyxl\n"
                                "wb = openpyxl.Workbook()\n"
                                "ws = wb.active\n"
                                "for s in range(" << nseries << "):\n"
                                "    for i in range(" << periods << "):\n"
                                "        c = ws.cell(row=i + 1, column=s + 1, value=s + i / 64)\n"
                                "        c.number_format = '0.00'\n"
                                "wb.save('peer.xlsx')\n";
    std::vector<double> ours, theirs;
    long calls = 0;
    for (int r = 0; r < runs; ++r) {
        const double a = kuvoRun(calls), b = peerRun();
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "%s failed\n", a < 0 ? "kuvo" : "openpyxl");
            return 1;
        }
        ours.push_back(a);
        theirs.push_back(b);
        std::printf("run %d: kuvo %.0f ms (start %.0f, write %.0f, save %.0f, exit %.0f), openpyxl %.0f ms\n", r + 1, a,
                    phases.start, phases.write, phases.save, phases.exit, b);
    }
    const double k = median(ours), p = median(theirs);
    std::printf("%d x %d cells, 200 xl write commands and xl save (.xlsx), office start and end included\n", periods,
                nseries);
    std::printf("calls on the office: %ld (%.2f a series)\n", calls, double(calls) / nseries);
    std::printf("median of %d interleaved runs: kuvo %.0f ms, openpyxl %.0f ms, ratio kuvo/openpyxl %.2f\n", runs, k,
                p, k / p);
    leavebenchfolder(dir, {"/ws.bnk", "/ws.ind", "/peer.py", "/kuvo.xlsx", "/peer.xlsx"});
    return 0;
}
