#include "digital/simulate_digital.h"

#include <cmath>
#include <memory>
#include <string>

#include "digital/digital_model.h"
#include "digital/small_matrix.h"
#include "digital/step_solvers.h"
#include "model/constants.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

std::string PulseTimingMessage(const ParameterSet& params) {
    return "Error: Differential pulse needs a drop time td longer than 1.125 times the pulse "
           "width tp (td = " +
           ShortNumberText(params.td) + " s, tp = " + ShortNumberText(params.tp) +
           " s). Please enter a longer drop time or a shorter pulse width.";
}

// A pulse technique: a fresh drop at every point, the pulse width cut into `perPulse`
// sub-steps and the drop time counted in them.
void PlanPulse(const ParameterSet& params, double perPulse, SubStepPlan& plan) {
    plan.Dt = params.tp / perPulse;
    plan.SubLast = Div(perPulse * params.td, params.tp);
    plan.FreshProfile = true;
}

}  // namespace

SubStepPlan PlanSubSteps(const ParameterSet& params) {
    SubStepPlan plan;
    switch (params.Technique) {
        case TechniqueId::kSweep:
            plan.Dt = params.td;
            plan.SubLast = 1.0;
            break;
        case TechniqueId::kDc:
            plan.Dt = params.td / 10.0;
            plan.SubLast = 10.0;
            plan.FreshProfile = true;
            break;
        case TechniqueId::kNormalPulse:
            PlanPulse(params, 10.0, plan);
            plan.SubFirst = plan.SubLast - 9.0;
            break;
        case TechniqueId::kDifferentialPulse:
            PlanPulse(params, 4.0, plan);
            // The sample just before the pulse: the last four sub-steps of tp / 4 are the
            // pulse, so it lasts tp as entered (one sub-step earlier would make it 1.25 tp).
            plan.SubSample = plan.SubLast - 4.0;
            break;
        case TechniqueId::kSquareWave:
            plan.Dt = params.tp;
            plan.SubLast = 2.0;
            plan.HalfPulse = params.Epulse / 2.0;
            break;
        default:
            break;
    }
    plan.First = RoundToInt(plan.SubFirst);
    plan.Last = RoundToInt(plan.SubLast);
    plan.Sample = RoundToInt(plan.SubSample);
    return plan;
}

double ModelDiffusionCoefficient(const ParameterSet& params, const MechanismTables& mech) {
    constexpr double kWithoutChemistry = 100.0;
    if (mech.NChem1 + mech.NChem2 > 0) {
        const double fromKinetics =
            Div((params.kf[1] + params.kb[1]) * kGasConstant * params.Temperature,
                kFaraday * std::abs(params.Estep));
        // Slow chemistry would make the first box far wider than the diffusion layer of one
        // step (kf = 0.01 /s gave a sixth of the peak current), so the grid is never coarser
        // than without chemistry. No chemistry at all (kf + kb = 0) keeps its failure.
        if (fromKinetics > 0.0 && fromKinetics < kWithoutChemistry) return kWithoutChemistry;
        return fromKinetics;
    }
    return kWithoutChemistry;
}

DigitalOutcome SimulateDigital(const ParameterSet& params, const MechanismTables& mech,
                               CurveStore& store, Progress* progress) {
    // A singular matrix stays singular from one step to the next: the notes keep that it
    // happened, so its message comes once per run.
    DigitalOutcome outcome;
    try {
        const double DM = ModelDiffusionCoefficient(params, mech);
        const SubStepPlan plan = PlanSubSteps(params);
        const TechniqueId technique = params.Technique;
        const bool differencing = !SamplesOnePotential(technique);
        // The difference needs a sample before the pulse in every point.
        if (differencing && plan.Sample < plan.First)
            return DigitalOutcome::RefusedWith(PulseTimingMessage(params));

        auto model = std::make_unique<DigitalModel>();
        auto work = std::make_unique<SolverWork>();
        const double Cmax = BuildDigitalModel(DM, plan.Dt, params, mech, store.NP, *model);
        const double IScale = kFaradayMilli * params.Area * Cmax;
        double IPrev = 0.0;
        std::array<double, kMaxCharge + 1> IPre{};
        const int S = model->S;
        auto& conc = model->Conc;

        for (int p = 1; p <= store.NP; ++p) {
            if (progress) {
                if (progress->StopRequested()) throw RunStopped();
                progress->Report(ProgressReport::Points(p - 1, store.NP));
            }
            const double Ep = store.X(p);
            if (plan.FreshProfile) {
                for (int k = 1; k <= S; ++k) {
                    const double c0 = Div(model->C[k], Cmax);
                    for (int i = 0; i <= model->N + 1; ++i) conc[k][i] = c0;
                }
            }
            const double sigma = p <= store.PointsPerSweep ? 1.0 : -1.0;
            for (int s = plan.First; s <= plan.Last; ++s) {
                double Eapp = Ep;
                if (technique == TechniqueId::kNormalPulse) {
                    Eapp = Ep + sigma * params.Epulse;
                } else if (technique == TechniqueId::kDifferentialPulse) {
                    if (s > plan.Sample) Eapp = Ep + sigma * params.Epulse;
                } else if (technique == TechniqueId::kSquareWave) {
                    Eapp = s == 2 ? Ep + plan.HalfPulse : Ep - plan.HalfPulse;
                }
                if (params.Ru > 0.0) Eapp = Checked(Eapp + params.Ru * IPrev);

                UpdateElectrodeRows(*model, Eapp);
                if (model->NChem2 == 0) {
                    SolveBlockTridiagonal(*model, *work, outcome.notes);
                } else {
                    SolveNewtonChem2(*model, *work, outcome.notes);
                }

                for (int k = 1; k <= S; ++k) store.Csurf(p, k) = Cmax * conc[k][1];

                if (s != plan.Sample && s != plan.Last) continue;
                double total = 0.0;
                for (int j = 1; j <= model->NCharge; ++j) {
                    const int ox = model->ChargeSpecies[j][1];
                    const int red = model->ChargeSpecies[j][2];
                    const double current =
                        Checked(IScale * model->n[j] *
                                (model->KRed[j] * conc[ox][1] - model->KOx[j] * conc[red][1]));
                    total = total + current;
                    if (!differencing) {
                        store.W(p, j) = current;
                    } else {
                        if (s == plan.Sample) IPre[j] = current;
                        if (s == plan.Last) store.W(p, j) = current - IPre[j];
                    }
                }
                IPrev = Checked(total);
            }
        }
    } catch (const RunStopped&) {
        throw;  // not a failure: the command that started the run says so
    } catch (const RunError& error) {
        outcome.Fail(error);
    }
    return outcome;
}

}  // namespace quelm
