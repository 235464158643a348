#include <string>
#include <vector>

#include "app/commands.h"
#include "app/program_state.h"
#include "model/run_error.h"

namespace quelm {
namespace {

struct Scaling {
    const char* item;
    const char* caption;
    double factor;
};

constexpr Scaling kXScalings[] = {{"mnu1000X", "1000X", 1000.0},
                                  {"mnu10X", "10X", 10.0},
                                  {"mnu01X", "0.1X", 0.1},
                                  {"mnu0001X", "0.001X", 0.001},
                                  {"mnuMinusX", "-X", -1.0}};
constexpr Scaling kYScalings[] = {{"mnu1000Y", "1000Y", 1000.0},
                                  {"mnu10Y", "10Y", 10.0},
                                  {"mnu01Y", "0.1Y", 0.1},
                                  {"mnu0001Y", "0.001Y", 0.001},
                                  {"mnuMinusY", "-Y", -1.0}};

// Multiplies cells 1..NP of one column by the factor. Every product is checked before any
// is written, so an overflow leaves the curve as it was.
template <typename Cell>
void ScaleColumn(int NP, double factor, Cell cell) {
    std::vector<double> scaled;
    scaled.reserve(static_cast<std::size_t>(std::max(NP, 0)));
    for (int i = 1; i <= NP; ++i) scaled.push_back(Checked(cell(i) * factor));
    for (int i = 1; i <= NP; ++i) cell(i) = scaled[static_cast<std::size_t>(i - 1)];
}

}  // namespace

void RegisterCurveCommands(ProgramState& state) {
    ProgramState* s = &state;
    for (const Scaling& k : kXScalings) {
        s->RegisterCommand(k.item, [s, k] {
            try {
                CurveStore& store = *s->store;
                ScaleColumn(store.NP, k.factor, [&](int i) -> double& { return store.X(i); });
            } catch (const RunError& error) {
                s->platform.messages->Show(std::string(k.caption) +
                                           " Error: " + error.Description());
                return;
            }
            if (s->plotCurves) s->plotCurves();
        });
    }
    for (const Scaling& k : kYScalings) {
        s->RegisterCommand(k.item, [s, k] {
            try {
                CurveStore& store = *s->store;
                const int c = store.CurrentCurve;
                ScaleColumn(store.NP, k.factor, [&](int i) -> double& { return store.Y(i, c); });
            } catch (const RunError& error) {
                s->platform.messages->Show(std::string(k.caption) +
                                           " Error: " + error.Description());
                return;
            }
            if (s->plotCurves) s->plotCurves();
        });
    }
}

}  // namespace quelm
