#!/usr/bin/env python3
# Runs one end-to-end scenario of the windowed kuvo: run.py KUVO SCENARIO.
# The scenario gets a Desktop of its own; whatever happens, every process it
# started is ended, within a hard time limit. On failure the scratch folder
# (screenshots, files, kuvo's terminal output) is kept and named.
import os
import signal
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import scenarios  # noqa: E402
from desktop import SLOW, Desktop, Failure  # noqa: E402

SANITIZER = ("runtime error:", "Sanitizer")


class HardTimeout(Exception):
    pass


def _stop(signum, frame):
    raise HardTimeout("scenario stopped by signal %d (hard time limit)" % signum)


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in scenarios.ALL:
        print("usage: run.py KUVO SCENARIO\nscenarios: " + " ".join(scenarios.ALL), file=sys.stderr)
        return 64
    kuvo, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    signal.signal(signal.SIGALRM, _stop)
    signal.signal(signal.SIGTERM, _stop)
    signal.alarm(int(150 * SLOW))
    d = None
    ok = False
    try:
        d = Desktop(kuvo, name)
        scenarios.ALL[name](d)
        ok = True
    except (Failure, HardTimeout, AssertionError) as e:
        print("FAILED: %s" % e)
        if d is not None:
            if d.xvfb is not None and d.xvfb.poll() is not None:
                print("Xvfb on %s has ended (status %s)" % (d.display, d.xvfb.returncode))
            print("windows open: %s" % d.titles() if d.display else "")
            try:
                d.screenshot("failure")
            except Exception:
                pass
    except Exception:
        traceback.print_exc()
    finally:
        signal.alarm(0)
        if d is not None:
            d.close()
            out = d.program_output()
            # kuvo's terminal: shown on failure, and always when a sanitizer
            # spoke, so the run's log carries the report.
            if not ok or any(s in out for s in SANITIZER):
                print("---- kuvo's terminal output\n" + out + "\n----")
            if any(s in out for s in SANITIZER):
                ok = False
            if ok:
                d.remove()
            else:
                print("scratch folder kept: " + d.root)
    print("%s: %s" % (name, "passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
