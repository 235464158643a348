#include <algorithm>
#include <functional>
#include <memory>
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
    // On the curve's own potentials X and its points 1..NP.
    void (*apply)(const AbscissaTable& X, CurveStore& store, int NP);
};

const Transform kTransforms[] = {
    {"mnuSemi", "Semi-differentiate",
     [](const AbscissaTable& X, CurveStore& st, int NP) {
         SemiDifferentiate(X, st.Y, NP, st.CurrentCurve);
     }},
    // The caption as users know it, spelling kept: docs/naming.md.
    {"mnuSemiInte", "Semi-intergrate",
     [](const AbscissaTable& X, CurveStore& st, int NP) {
         Integrate(X, st.Y, NP, st.CurrentCurve);
         SemiDifferentiate(X, st.Y, NP, st.CurrentCurve);
     }},
    {"mnuDerivative", "Differentiate",
     [](const AbscissaTable& X, CurveStore& st, int NP) {
         Differentiate(X, st.Y, NP, st.CurrentCurve);
     }},
    {"mnuIntegral", "Integrate",
     [](const AbscissaTable& X, CurveStore& st, int NP) {
         Integrate(X, st.Y, NP, st.CurrentCurve);
     }},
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
                    const std::vector<double>& own = store.Info(c).OwnX;
                    if (own.empty()) {
                        k.apply(store.X, store, store.NP);
                    } else {
                        // A curve kept beside a later programme: its own potentials.
                        auto x = std::make_unique<AbscissaTable>();
                        const int n = std::min(static_cast<int>(own.size()), kMaxPoints);
                        for (int i = 1; i <= n; ++i) (*x)(i) = own[static_cast<std::size_t>(i - 1)];
                        k.apply(*x, store, n);
                    }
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
                // Every curve's potentials, the shared axis and those kept by a curve of an
                // earlier programme, all checked before any is written.
                std::vector<std::vector<double>> own;
                for (int c = 1; c <= store.CurveCount; ++c) {
                    own.push_back(store.Info(c).OwnX);
                    ScaleColumn(static_cast<int>(own.back().size()), k.factor,
                                [&](int i) -> double& { return own.back()[std::size_t(i - 1)]; });
                }
                ScaleColumn(store.NP, k.factor, [&](int i) -> double& { return store.X(i); });
                for (int c = 1; c <= store.CurveCount; ++c)
                    store.Info(c).OwnX = std::move(own[std::size_t(c - 1)]);
            });
        });
    }
    for (const Scaling& k : kYScalings) {
        s->RegisterCommand(k.item, [s, k] {
            ChangeCurves(*s, k.caption, [s, k] {
                CurveStore& store = *s->store;
                const int c = store.CurrentCurve;
                ScaleColumn(CurvePoints(store, c), k.factor,
                            [&](int i) -> double& { return store.Y(i, c); });
                if (c == store.WorkCurve) store.WorkCurve = 0;  // as after a transform
            });
        });
    }
}

}  // namespace quelm
