// The Mechanism dialog (`FormMech`, caption "Mechanism"): analytic simulation of one of
// nine built-in mechanisms, or digital simulation of a scheme typed species by species.
//
// Its OK commits the technique and recompiles the mechanism; the Instrument dialog's OK, and
// so every parameter transfer, begins with it.
#pragma once

#include "dialogs/dialog_context.h"
#include "dialogs/mechanism_compiler.h"
#include "model/form_controls.h"

namespace quelm {

// The longest species name, in characters.
inline constexpr std::size_t kSpeciesNameLimit = 64;

class FormMech : public FormModel {
  public:
    explicit FormMech(DialogContext& context);

    CheckBox CheckDigital;   // "Digital simulation", ticked at start-up
    // "fixed grid (earlier results)": the fixed-grid digital engine of the earlier versions
    // instead of the accurate one; clear at start-up, ticked for a session saved before it.
    CheckBox CheckFixedGrid;
    // "earlier pulse steps": the accurate engine's sub-steps after every potential jump as in
    // earlier versions (68 expanding ones) instead of the even ones; clear at start-up, ticked
    // for a session saved before it, so its curves stay as they were bit for bit.
    CheckBox CheckEarlierSteps;
    Frame Frame1;            // "Analytical Simulation", hidden at start-up
    OptionArray<1, 9> mech;  // built-in mechanisms; only 1, 4, 7 and 9 enabled
    // "earlier closed forms", in Frame1, clear at start-up: the analytic simulation with the
    // step currents semi-differentiated and the empirical pulse factors of earlier versions
    // instead of the convolution. A session saved before the tick existed loads it ticked.
    CheckBox CheckEarlier;
    // "earlier convolution", in Frame1 below it, clear at start-up: the convolution's sweeps
    // with the earlier piecewise linear quadrature (`EarlierConvolution`) instead of the
    // second-order one. A session saved before the tick existed loads it clear: the newer
    // quadrature is the same convolution, more accurate.
    CheckBox CheckEarlierConvolution;
    Frame Frame2;            // the user's scheme (no caption), shown at start-up
    Label HeadingCharge;     // "Charge reaction"
    Label HeadingChem;       // "Chemical reaction"
    // Charge row i reads charge(2i-1) + NEL(i) e = charge(2i).
    ControlArray<TextBox, 1, 6> charge;
    ControlArray<ComboBox, 1, 3> NEL;  // items "1", "2", "3"
    // X = Y row i reads chem(2i-1) = chem(2i).
    ControlArray<TextBox, 1, 8> chem;
    // W + X = Y + Z row i reads chem2(4i-3) + chem2(4i-2) = chem2(4i-1) + chem2(4i).
    ControlArray<TextBox, 1, 12> chem2;
    CommandButton Command1;  // "OK"

    // Selects the first item of every electron-number list.
    void Form_Load();
    // Flips "&Theoretical Peak" and the two frames, copies the tick into `Digital`, and
    // switches the Instrument dialog's resistance field and electrode options 7 and 8.
    void CheckDigital_Click();
    // Copies the tick into `FixedGrid` and switches electrode options 7 and 8, which only the
    // accurate engine simulates.
    void CheckFixedGrid_Click();
    // Copies the tick into `EarlierJumpSteps`.
    void CheckEarlierSteps_Click();
    // Copies the tick into `EarlierForms`.
    void CheckEarlier_Click();
    // The Techniques dialog's OK, then the mechanism compiler.
    void OK();
    // The button: OK, then hide.
    void Command1_Click();

    // Commits the technique, then compiles the dialog's mechanism into the tables.
    void CompileMechanism();
    // The fields the compiler reads, as they stand.
    MechanismInput Input() const;

  private:
    DialogContext& context_;
};

}  // namespace quelm
