// What the input dialogs reach besides their own controls: the records they commit into,
// the message box, each other, and the one main-window command they switch.
//
// The dialogs are the persistent store of the parameters; their OK operations form a chain
// (Chemicals -> Instrument -> Mechanism -> Techniques) that rebuilds the parameter set and
// the mechanism tables. The context is filled by the owner of the four forms (Dialogs, or
// the program state) before any handler runs.
#pragma once

#include <functional>

#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm {

class FormTech;
class FormMech;
class FormIns;
class FormExpr;

struct DialogContext {
    ParameterSet* params = nullptr;
    MechanismTables* tables = nullptr;
    MessageBox* messages = nullptr;

    FormTech* formTech = nullptr;
    FormMech* formMech = nullptr;
    FormIns* formIns = nullptr;
    FormExpr* formExpr = nullptr;

    // Flips the enabled state of the main window's "&Theoretical Peak" command.
    std::function<void()> flipTheoPeak;

    // Set by the first complete parameter transfer; until then the parameter set holds no
    // values of the dialogs (the parameter report leaves them empty).
    bool transferred = false;
};

}  // namespace quelm
