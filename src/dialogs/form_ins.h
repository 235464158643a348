// The Instrument dialog (`FormIns`, caption "Instrument"): potential programme and timing,
// temperature, noise, double layer, resistance, electrode geometry and preconcentration.
//
// Its OK commits the Mechanism dialog and then copies these fields into the parameter set;
// it is the first step of every parameter transfer. While the user edits, the dialog keeps
// the area (radius_Change), the drop time (Estep_Change) and the pulse width (TextF_Change)
// consistent with the fields they follow.
//
// Views: each TextBox's `heading` is the label beside it. The headings of the technique
// fields (V, TextF, tp, Epulse) stay visible when their field is hidden; the headings of the
// geometry fields (radius, TextRrate) are shown and hidden with their field; `leng` has the
// real label LabelLength, whose caption changes with the geometry. The heading of txtRu is
// "R u" followed by an ohm sign (a symbol-font W in the original layout).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_context.h"
#include "model/curve_store.h"
#include "model/form_controls.h"
#include "model/parameters.h"

namespace quelm {

// The message of a rejected confirmation whose temperature is not above absolute zero (a field
// that is not a number is named by the field check), or whose staircase sampling is out of
// range. The rejected OK writes nothing.
inline constexpr const char* kSamplingOutOfRange =
    "Error: the staircase's sampling needs a last part of the step above 0 and up to 100 % and "
    "1 to 1000 samples.";
inline constexpr const char* kProgrammeError = "Error: the potential programme: ";
inline constexpr const char* kTemperatureTooLow =
    "Error: the temperature T ( °C) must be above absolute zero (-273.14 °C).";

class FormIns : public FormModel {
  public:
    explicit FormIns(DialogContext& context);

    Frame FrameInstrument;  // "Instrumental Parameters"
    TextBox Estart, Eend, Estep, V, td, txttemp;
    ComboBox ComboScan;  // "single", "cycle", "2 cycles"
    TextBox TextF, tp, Epulse, Noise, Cdl, txtRu;
    // The double layer's capacitance as a polynomial in E: Cdl + txtCdl1 E + txtCdl2 E2 +
    // txtCdl3 E3 (each 0 at start-up: a constant). CheckAdditive ("additive charging", clear
    // at start-up): the charging current added to the faradaic one, as the earlier versions
    // did (the fixed grid and the analytic path always do), instead of the layer charged
    // through Ru in the accurate digital engine.
    TextBox txtCdl1, txtCdl2, txtCdl3;
    CheckBox CheckAdditive;
    // The sweep's waveform: "linear ramp" (the analogue sweep, the default) or "staircase"
    // (steps of E step every E step / v, as digital potentiostats apply it), and where a
    // staircase step's current is taken: "end of step", or "mean over last part": the mean of
    // txtSamples samples spread over the last txtSamplePart % of the step.
    ComboBox ComboWave, ComboSampling;
    TextBox txtSamplePart, txtSamples;
    // The sweep's programme as instrument software describes it: txtVertices, the potentials
    // it runs through in order ("0.3 -0.3 0.5 0.3"), run txtCycles times; or txtSegments, a
    // segment table ("ramp 0.3 -0.3; hold -0.3 5; ramp -0.3 0.3"), run txtCycles times. Both
    // empty: E start, E end and Scan, as always. txtRest: seconds at the first potential
    // before the first point.
    TextBox txtVertices, txtCycles, txtSegments, txtRest;

    Frame FrameElectrode;            // "Electrode"
    OptionArray<1, 8> optElectrode;  // 7 and 8 disabled while digital simulation is on
    TextBox ARE, radius;
    Label LabelLength;  // "Length (cm)" or "Thick (cm)"
    TextBox leng, TextRrate, TextDis;

    CheckBox CheckPreCon;  // "Preconcentration", clear at start-up
    Frame FramePre;        // hidden at start-up
    TextBox txtEPre, txtTPre, txtPconst, txtRStir, txtTpreconst;

    CommandButton cmdOK;  // "OK"

    // Commits the Mechanism dialog (technique and mechanism), then copies the fields into the
    // parameter set and runs radius_Change. A potential step or scan rate that is not a
    // number, or a temperature at or below absolute zero, is reported and rejects the whole
    // confirmation: nothing is committed or written, and the result is false.
    bool OK();
    // The strict check of the number fields OK reads besides E step and v (which keep their
    // own messages): false, with a message naming the first field that is not a number.
    bool CheckFields();
    // The button: OK, then hide (the dialog stays open when OK is rejected).
    void cmdOK_Click();
    // Selects "single".
    void Form_Load();
    // Shows the technique's fields.
    void Form_Activate();
    // Sets `Electrode` and the visible dimension fields, then runs radius_Change.
    void optElectrode_Click(int index);
    // The area and electrode-volume rule of the selected geometry; also run when leng changes.
    void radius_Change();
    // td = Estep / V as plain text; also run when V changes. Keeps td when it cannot divide.
    void Estep_Change();
    // tp = 0.5 / TextF as plain text. Keeps tp when it cannot divide.
    void TextF_Change();
    // The programme of txtVertices or txtSegments and txtCycles (empty: the scan mode's), or
    // nothing with the fault in `error`.
    std::optional<std::vector<ProgrammeSegment>> ReadProgramme(std::string& error) const;
    // Shows a recorded programme (an import's) and keeps it: E start, E end, E step, the scan
    // mode, v (when the record has a scan rate), the segment table (with one cycle and no
    // vertices; none: E start, E end and the scan mode) and the rest. The transfer hands the
    // record's numbers to the parameter set, each while its field still shows it (an edited
    // field gives its text); v as its field shows it (ShownNumber).
    void ShowProgramme(const CurveExperiment& programme, bool withScanRate);
    // Shows and keeps a segment table (written exactly, ExactNumberText; none: E start, E end
    // and the scan mode), with one cycle and no vertices.
    void ShowProgramme(const std::vector<ProgrammeSegment>& segments);
    // Shows the sampling fields while the staircase is chosen.
    void ComboWave_Change();
    // Shows or hides the preconcentration frame, then runs the parameter transfer.
    void CheckPreCon_Click();

  protected:
    void Activate() override { Form_Activate(); }

  private:
    DialogContext& context_;
    // The numbers of the programme ShowProgramme shows, with the texts that show them.
    struct HeldNumber {
        const TextBox* box;
        std::string text;
        double value;
    };
    std::vector<HeldNumber> held_;
    std::string heldSegmentText_;
    std::vector<ProgrammeSegment> heldSegments_;
    // The held number while the field shows it, else its text read by `read`.
    double NumberOf(const TextBox& box, double (*read)(std::string_view)) const;
    // The step time E step / v as t drop shows it (ShownStepTime), the number the transfer
    // takes: written by E step's and v's handler; a text given to t drop itself (a session, a
    // script) is read into it.
    double stepTime_ = 0.5;
    bool followingStep_ = false;  // t drop's text is being written by the handler
    // The texts of E step and v each time t drop followed them, with t drop's text and step
    // time before.
    struct Followed {
        std::string step, rate, td;
        double stepTime;
    };
    std::vector<Followed> followed_;
};

}  // namespace quelm
