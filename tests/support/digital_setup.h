// Hand-built inputs of the simulators for tests and benchmarks: the parameter set as the
// dialogs start, a few reaction schemes, the potential programme as the simulation driver
// builds it before handing over, and the driver's services with the digital path.
#pragma once

#include <array>
#include <initializer_list>
#include <utility>

#include "analytic/simulate_curve.h"
#include "model/curve_store.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"
#include "recording_messages.h"

namespace quelm::digital_setup {

using quelm::RecordingMessages;

// The initial dialog values, with f as the parameter transfer derives it.
ParameterSet InitialParameters();

// A scheme as the mechanism compiler links it: `species` species, the charge reactions
// (oxidised form, reduced form), the first-order chemical reactions X = Y and the
// second-order ones W + X = Y + Z, each by its species numbers.
MechanismTables Scheme(int species, std::initializer_list<std::pair<int, int>> charge,
                       std::initializer_list<std::pair<int, int>> chem1 = {},
                       std::initializer_list<std::array<int, 4>> chem2 = {});

// A + e = B.
MechanismTables SchemeAB();
// A + e = B, B = C.
MechanismTables SchemeEC();
// A + e = B, B + B = C + D.
MechanismTables SchemeDimer();

// The potential programme of the simulation driver: one, two or four sweeps; W cleared.
void BuildProgramme(const ParameterSet& params, const MechanismTables& mech, CurveStore& store);

// The services of SimulateCurve with the digital path: the engine the parameter set selects
// (RunDigitalSimulation), failures shown in `messages`, which must outlive the services.
SimulationServices DigitalServices(MessageBox& messages);

// Shows a digital run's messages in `messages`, as the driver does; true unless the run was
// refused (the driver's cue to go on).
bool ShowOutcome(const DigitalOutcome& outcome, MessageBox& messages);

}  // namespace quelm::digital_setup
