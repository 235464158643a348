// Reading instrument data files: the time of the whole reader (decoding, lines, fields,
// numbers, cycles, the sign) for 100 000 and 1 000 000 rows of an EC-Lab text export, an
// .mpr and a PalmSens session, and the peak memory it takes beside the file's bytes, in
// counters:
//   bytes        the file's size
//   peak/file    the growth of the peak resident memory while the reader runs, over the
//                file's size (the bytes themselves, held by the caller, not counted)
// Time linear in the size: the 1 M-row time about ten times the 100 k-row time in one run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "../tests/native_fixtures.h"
#include "files/data_file.h"

namespace {

using quelm::testing::NativePoint;

// Cycles of 0.5 V -> -0.5 V -> 0.5 V in 1 mV steps at 0.1 V/s, as many rows as asked.
std::vector<NativePoint> Rows(std::size_t n) {
    std::vector<NativePoint> d;
    d.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto j = static_cast<double>(k % 2000);
        const double e = j < 1000 ? 0.5 - 0.001 * j : -0.5 + 0.001 * (j - 1000);
        d.push_back({0.01 * static_cast<double>(k), e,
                     (j < 1000 ? -1e-6 : 1e-6) * (0.1 + std::exp(-e * e / 0.01))});
    }
    return d;
}

std::string MptText(const std::vector<NativePoint>& d) {
    std::string f =
        "EC-Lab ASCII FILE\nNb header lines : 4\n\ntime/s\tEwe/V\t<I>/mA\tcycle number\n";
    f.reserve(d.size() * 40);
    char line[128];
    for (std::size_t k = 0; k < d.size(); ++k) {
        std::snprintf(line, sizeof line, "%.4f\t%.6f\t%.6e\t%zu\n", d[k].t, d[k].e, d[k].i * 1e3,
                      k / 2000 + 1);
        f += line;
    }
    return f;
}

std::string ResidentLine(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return line;
    return "";
}
double Kilobytes(const std::string& line) {
    double kb = 0;
    std::sscanf(line.c_str() + line.find(':') + 1, "%lf", &kb);
    return kb * 1024;
}

// The peak resident growth of one read, in a child process whose high-water mark starts at
// its resident size when forked.
double PeakGrowth(const std::string& bytes) {
    int pipe_[2];
    if (pipe(pipe_) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_[0]);
        // The heap's free memory back to the system, so the reader's allocations are new
        // resident pages, then the high-water mark reset to the resident size.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = Kilobytes(ResidentLine("VmRSS:"));
        {
            const quelm::DataTable t = quelm::ParseDataFile(bytes);
            benchmark::DoNotOptimize(t.rows);
        }
        const double growth = Kilobytes(ResidentLine("VmHWM:")) - before;
        if (write(pipe_[1], &growth, sizeof growth) != sizeof growth) _exit(1);
        _exit(0);
    }
    close(pipe_[1]);
    double growth = -1;
    if (read(pipe_[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(pipe_[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return growth;
}

void Measure(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        const quelm::DataTable t = quelm::ParseDataFile(bytes);
        benchmark::DoNotOptimize(t.rows);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["peak/file"] = PeakGrowth(bytes) / static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ReadEcLabText(benchmark::State& state) {
    Measure(state, MptText(Rows(static_cast<std::size_t>(state.range(0)))));
}
BENCHMARK(BM_ReadEcLabText)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ReadMpr(benchmark::State& state) {
    Measure(state, quelm::testing::MprFile(Rows(static_cast<std::size_t>(state.range(0)))));
}
BENCHMARK(BM_ReadMpr)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadPsSession(benchmark::State& state) {
    Measure(state, quelm::testing::PsSession(Rows(static_cast<std::size_t>(state.range(0))),
                                             quelm::testing::kPsCvMethod));
}
BENCHMARK(BM_ReadPsSession)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
