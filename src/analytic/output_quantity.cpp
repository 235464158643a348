#include "analytic/output_quantity.h"

#include <vector>

#include "model/run_error.h"

namespace quelm {

void ConvertOutputQuantity(std::string_view quantity, double distance, const ParameterSet& params,
                           const MechanismTables& tables, CurveStore& store) {
    const bool current = quantity == kQuantityCurrent;
    const bool resistance = quantity == kQuantityResistance;
    const bool conductance = quantity == kQuantityConductance;

    if (current || resistance || conductance) {
        const int curve = store.CurrentCurve;
        // Only the column the working columns were simulated for is derived from them: an
        // imported curve, or another curve made current, keeps its own values.
        const bool imported =
            store.Origin(curve) == CurveOrigin::kImported || curve != store.WorkCurve;
        std::vector<double> values;
        if (!imported) {
            const int total = tables.NCharge + 1;
            const double ke = params.ElectrolyteC * params.ElectrolyteCond;
            for (int i = store.FirstPoint; i <= store.LastPoint; ++i) {
                if (current) {
                    values.push_back(store.W(i, total));
                    continue;
                }
                double sum = ke;
                for (int s = 1; s <= tables.NSpecies; ++s)
                    if (!tables.IsAdsorbed(s)) sum += store.Csurf(i, s) * params.Cond(s);
                values.push_back(resistance ? Div(Div(distance, params.Area), Checked(sum))
                                            : Checked(Div(params.Area, distance) * Checked(sum)));
            }
        }
        // Nothing fails from here on.
        store.CurveCount = store.StoredCurveCount;
        if (imported) return;
        std::size_t k = 0;
        for (int i = store.FirstPoint; i <= store.LastPoint; ++i) store.Y(i, curve) = values[k++];
        return;
    }

    if (quantity == kQuantitySurfaceConcentration) {
        // Check the bounds before the first write, so a failure leaves the store as it was.
        store.Csurf(store.LastPoint, tables.NSpecies);
        store.Y(store.LastPoint, tables.NSpecies);
        store.CurveCount = tables.NSpecies;
        for (int s = 1; s <= tables.NSpecies; ++s) {
            for (int i = store.FirstPoint; i <= store.LastPoint; ++i)
                store.Y(i, s) = store.Csurf(i, s);
            store.Origin(s) = CurveOrigin::kSimulated;
            store.Info(s) = {"simulated", SimulatedExperiment(params, store), {}, {}, false, {}};
        }
    }

    if (quantity == kQuantityCoverage) {
        std::vector<int> adsorbed;
        for (int s = 1; s <= tables.NSpecies && s <= kMaxSpecies; ++s)
            if (tables.IsAdsorbed(s)) adsorbed.push_back(s);
        if (adsorbed.empty())
            throw RunError(std::string("the mechanism has no adsorbed species, so no coverage"));
        const int count = static_cast<int>(adsorbed.size());
        store.Y(store.LastPoint, count);
        store.CurveCount = count;
        for (int m = 1; m <= count; ++m) {
            for (int i = store.FirstPoint; i <= store.LastPoint; ++i)
                store.Y(i, m) = store.Csurf(i, adsorbed[static_cast<std::size_t>(m - 1)]);
            store.Origin(m) = CurveOrigin::kSimulated;
            // The species' name as the curve's label (the legend's).
            CurveInfo info;
            info.Name = "simulated";
            info.Experiment = SimulatedExperiment(params, store);
            info.Label = tables.SpeciesName(adsorbed[static_cast<std::size_t>(m - 1)]);
            store.Info(m) = info;
        }
    }
}

std::string OutputQuantityErrorMessage(const std::string& description) {
    return TryAgainMessage("Output quantity", description);
}

}  // namespace quelm
