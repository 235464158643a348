// The parameter transfer: the single road by which the four dialogs reach the parameter set.
//
// Runs the Instrument dialog's OK (which commits the Mechanism dialog: technique and
// mechanism compilation, then the instrumental fields), then reads the Chemicals dialog:
// every row, whatever the mechanism's counts, with the lenient number reading; `C` from the
// Cinit captions and `Keq` from the LabelKeq captions, with their display rounding; `n` from
// the Mechanism dialog's NEL lists. Then `CaseCode` (only while digital simulation is off),
// `f` = (F / R) / Temperature and `RTF` = 1 / f.
#pragma once

#include "dialogs/dialog_context.h"

namespace quelm {

// False when the Instrument dialog rejected its confirmation (it has shown why); the
// parameter set is then unchanged.
bool TransferParameters(DialogContext& context);

}  // namespace quelm
