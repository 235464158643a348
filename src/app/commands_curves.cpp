#include <functional>
#include <string>
#include <vector>

#include "analysis/transforms.h"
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

struct Transform {
    const char* item;
    const char* caption;
    void (*apply)(CurveStore& store);
};

const Transform kTransforms[] = {
    {"mnuSemi", "Semi-differentiate",
     [](CurveStore& st) { SemiDifferentiate(st.X, st.Y, st.NP, st.CurrentCurve); }},
    // The caption as users know it, spelling kept: docs/naming.md.
    {"mnuSemiInte", "Semi-intergrate",
     [](CurveStore& st) {
         Integrate(st.X, st.Y, st.NP, st.CurrentCurve);
         SemiDifferentiate(st.X, st.Y, st.NP, st.CurrentCurve);
     }},
    {"mnuDerivative", "Differentiate",
     [](CurveStore& st) { Differentiate(st.X, st.Y, st.NP, st.CurrentCurve); }},
    {"mnuIntegral", "Integrate",
     [](CurveStore& st) { Integrate(st.X, st.Y, st.NP, st.CurrentCurve); }},
};

// Runs a command that changes the curves in place: a failure is shown under the command's
// caption and leaves the curves as they were (the edit puts back what it had written);
// otherwise the fit's residual, which no longer matches the curves, goes and the plot redraws.
void ChangeCurves(ProgramState& s, const char* caption, const std::function<void()>& edit) {
    try {
        edit();
    } catch (const RunError& error) {
        s.platform.messages->Show(std::string(caption) + " Error: " + error.Description());
        return;
    }
    s.store->FitResidual.clear();
    s.Host().PlotCurves(s);
}

}  // namespace

void RegisterCurveCommands(ProgramState& state) {
    ProgramState* s = &state;
    for (const Transform& k : kTransforms) {
        s->RegisterCommand(k.item, [s, k] {
            ChangeCurves(*s, k.caption, [s, k] {
                CurveStore& store = *s->store;
                // A failure part way (the semi-integral's second step) must not leave a half
                // transformed curve: the column is put back as it was.
                const int c = store.CurrentCurve;
                std::vector<double> before;
                for (int i = 0; i <= kMaxPoints; ++i) before.push_back(store.Y(i, c));
                try {
                    k.apply(store);
                } catch (const RunError&) {
                    for (std::size_t i = 0; i < before.size(); ++i)
                        store.Y(static_cast<int>(i), c) = before[i];
                    throw;
                }
                // No longer the simulator's curve: the plot options' OK must not derive it again.
                if (c == store.WorkCurve) store.WorkCurve = 0;
            });
        });
    }
    for (const Scaling& k : kXScalings) {
        s->RegisterCommand(k.item, [s, k] {
            ChangeCurves(*s, k.caption, [s, k] {
                CurveStore& store = *s->store;
                ScaleColumn(store.NP, k.factor, [&](int i) -> double& { return store.X(i); });
            });
        });
    }
    for (const Scaling& k : kYScalings) {
        s->RegisterCommand(k.item, [s, k] {
            ChangeCurves(*s, k.caption, [s, k] {
                CurveStore& store = *s->store;
                const int c = store.CurrentCurve;
                ScaleColumn(store.NP, k.factor, [&](int i) -> double& { return store.Y(i, c); });
                if (c == store.WorkCurve) store.WorkCurve = 0;  // as after a transform
            });
        });
    }
}

}  // namespace quelm
