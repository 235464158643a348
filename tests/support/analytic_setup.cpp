#include "analytic_setup.h"

#include "digital_setup.h"
#include "model/case_code.h"
#include "model/constants.h"

namespace quelm::analytic_setup {

ParameterSet AnalyticParams(int caseCode, int mechanism) {
    ParameterSet p;
    p.Digital = false;
    p.Mechanism = static_cast<MechanismId>(mechanism);
    p.Technique = TechniqueOfCase(caseCode);
    p.Electrode = ElectrodeOfCase(caseCode);
    p.CaseCode = caseCode;
    p.f = (kFaraday / kGasConstant) / p.Temperature;
    p.RTF = 1.0 / p.f;
    return p;
}

MechanismTables SimpleCharge(int nCharge, int nSpecies) {
    MechanismTables m = digital_setup::SchemeAB();
    m.NSpecies = nSpecies;
    m.NCharge = nCharge;
    m.SpeciesName[1] = "A";
    m.SpeciesName[2] = "B";
    m.ChargeText[1] = "A + e = B";
    return m;
}

}  // namespace quelm::analytic_setup
