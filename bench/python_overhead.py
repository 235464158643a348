#!/usr/bin/python3
"""The Python module's cost over the core, and simulations in threads.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_overhead.py [--rounds 7]

1. Per-call overhead: s.simulate() (the GIL released, the session's lock, the arrays and the
   result object) against the same Simulate command run n times in C++ inside the module
   (Session._time_core), on the same session, at 242 points (a cycle at 5 mV steps). Rounds
   alternate the two; the ratio is the median of the rounds' ratios (target: at most 1.2).
2. Threads: the same number of simulations on 1 thread and on 4 threads, each thread with a
   session of its own; the speed-up is the ratio of the wall times. It cannot exceed the free
   cores of a shared machine: the script prints how many it saw.
"""

import argparse
import os
import statistics
import threading
import time

import quelm


def session(digital):
    s = quelm.Session()
    s["FormMech.CheckDigital"] = digital
    s["FormIns.ComboScan"] = "cycle"
    s["FormIns.Estep"] = 0.005
    return s


def overhead(digital, calls, rounds):
    s = session(digital)
    points = len(s.simulate().E)
    ratios, python_times, core_times = [], [], []
    for _ in range(rounds):
        start = time.perf_counter()
        for _ in range(calls):
            s.simulate()
        python_time = (time.perf_counter() - start) / calls
        core_time = s._time_core(calls) / calls
        python_times.append(python_time)
        core_times.append(core_time)
        ratios.append(python_time / core_time)
    return points, statistics.median(python_times), statistics.median(core_times), \
        statistics.median(ratios)


def wall_time(threads, digital, calls):
    sessions = [session(digital) for _ in range(threads)]
    for s in sessions:
        s.simulate()
    per_thread = calls // threads

    def work(s):
        for _ in range(per_thread):
            s.simulate()

    workers = [threading.Thread(target=work, args=(s,)) for s in sessions]
    start = time.perf_counter()
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--calls", type=int, default=300)
    args = parser.parse_args()
    for digital, name in ((False, "analytic"), (True, "digital")):
        points, py, core, ratio = overhead(digital, args.calls, args.rounds)
        print(f"{name:8s} {points} points: s.simulate() {py * 1e6:8.1f} us, core "
              f"{core * 1e6:8.1f} us, ratio {ratio:.3f}")
    print(f"cores seen: {os.cpu_count()}, load average {os.getloadavg()[0]:.1f}")
    for digital, name in ((False, "analytic"), (True, "digital")):
        calls = args.calls * 4
        one = min(wall_time(1, digital, calls) for _ in range(3))
        four = min(wall_time(4, digital, calls) for _ in range(3))
        print(f"{name:8s} {calls} simulations: 1 thread {one:.3f} s, 4 threads {four:.3f} s, "
              f"speed-up {one / four:.2f}")


if __name__ == "__main__":
    main()
