#include "dialogs/form_ins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dialogs/field_check.h"
#include "dialogs/form_mech.h"
#include "dialogs/parameter_transfer.h"
#include "model/constants.h"
#include "model/number_text.h"
#include "model/programme.h"

namespace quelm {
namespace {

void Init(TextBox& box, const char* heading, const char* toolTip, const char* text) {
    box.heading = heading;
    box.SetToolTip(toolTip);
    box.SetText(text);
}

}  // namespace

FormIns::FormIns(DialogContext& context) : FormModel("Instrument"), context_(context) {
    for (Control* c : std::initializer_list<Control*>{&FrameInstrument,
                                                      &Estart,
                                                      &Eend,
                                                      &Estep,
                                                      &V,
                                                      &td,
                                                      &txttemp,
                                                      &ComboScan,
                                                      &TextF,
                                                      &tp,
                                                      &Epulse,
                                                      &Noise,
                                                      &Cdl,
                                                      &txtCdl1,
                                                      &txtCdl2,
                                                      &txtCdl3,
                                                      &CheckAdditive,
                                                      &txtRu,
                                                      &ComboWave,
                                                      &ComboSampling,
                                                      &txtSamplePart,
                                                      &txtSamples,
                                                      &txtVertices,
                                                      &txtCycles,
                                                      &txtSegments,
                                                      &txtRest,
                                                      &FrameElectrode,
                                                      &ARE,
                                                      &radius,
                                                      &LabelLength,
                                                      &leng,
                                                      &TextRrate,
                                                      &TextDis,
                                                      &CheckPreCon,
                                                      &FramePre,
                                                      &txtEPre,
                                                      &txtTPre,
                                                      &txtPconst,
                                                      &txtRStir,
                                                      &txtTpreconst,
                                                      &cmdOK})
        c->Attach(this);
    optElectrode.Attach(this);

    FrameInstrument.SetCaption("Instrumental Parameters");
    Init(Estart, "E start (V)", "starting potential", "0.3");
    Init(Eend, "E end  (V)", "ending potential", "-0.3");
    Init(Estep, "E step (V)", "potential step", "0.005");
    Init(V, "v (V/s)", "scan rate", "0.01");
    Init(td, "t drop  (s)", "drop time", "0.5");
    td.SetEditable(false);
    Init(txttemp, "T ( °C)", "temperature", "25");
    ComboScan.SetItems({"single", "cycle", "2 cycles"});
    Init(TextF, "f (Hz)", "frequence", "10");
    Init(tp, "t pulse (s)", "pulse time width", "0.05");
    Init(Epulse, "E pulse (V)", "pulse potential", "-0.05");
    Init(Noise, "Noise (%)", "ratio of noise to maxinum signal", "0");  // docs/naming.md
    Init(Cdl, "C d (F)", "double layer capacitor", "0");
    Init(txtCdl1, "C d1 (F/V)", "change of the double layer capacitor with E", "0");
    Init(txtCdl2, "C d2 (F/V²)", "E² term of the double layer capacitor", "0");
    Init(txtCdl3, "C d3 (F/V³)", "E³ term of the double layer capacitor", "0");
    CheckAdditive.SetCaption("additive charging");
    CheckAdditive.SetToolTip(
        "add the charging current C d A v to the faradaic current, as the earlier versions did, "
        "instead of charging the double layer through R u with it (the fixed grid and the "
        "analytic simulation always add it)");
    CheckAdditive.SetValue(false);
    Init(txtRu, "R u", "resistance", "0");
    ComboWave.SetItems({"linear ramp", "staircase"});
    ComboSampling.SetItems({"end of step", "mean over last part"});
    Init(txtSamplePart, "last part (%)", "part of each step the samples are spread over", "50");
    Init(txtSamples, "samples", "samples averaged in each step", "10");
    Init(txtVertices, "Vertices (V)",
         "the potentials the sweep runs through in order (empty: E start, E end and Scan)", "");
    Init(txtCycles, "Cycles", "how often the vertices or the segments are run", "1");
    Init(txtSegments, "Segments",
         "ramp E1 E2; hold E t; ... (volts, seconds; empty: the vertices)", "");
    // A list of potentials or segments, not one number: room for a few thousand of them.
    txtVertices.maxLength = txtSegments.maxLength = 65536;
    Init(txtRest, "Rest (s)", "time at the first potential before the first point", "0");
    ComboSampling.Hide();
    txtSamplePart.Hide();
    txtSamples.Hide();
    // Technique 1 at start-up: only the scan rate among the technique fields.
    TextF.Hide();
    tp.Hide();
    Epulse.Hide();

    FrameElectrode.SetCaption("Electrode");
    const char* electrodes[8] = {
        "1)  Planar",    "2)  (Micro)Spherical",   "3)  (Micro)Hemispherical",
        "4)  Microdisc", "5)  (Micro)Cylindrical", "6)  (Micro)Hemicylindrical",
        "7)  Thin film", "8)  Rotating disk"};
    for (int i = 1; i <= 8; ++i) optElectrode(i).SetCaption(electrodes[i - 1]);
    optElectrode.Select(1);
    // Thin film and rotating disk stay enabled: the accurate digital engine of the start-up
    // simulates both (the fixed-grid engine does not, and disables them while ticked).
    Init(ARE, "Area (cm ²)", "electrode area", "1");
    Init(radius, "Radius (cm)", "electrode radius", "0.2821");
    radius.Hide();
    LabelLength.SetCaption("Length (cm)");
    LabelLength.Hide();
    Init(leng, "", "electrode length or film thickness", "0.01");
    leng.Hide();
    Init(TextRrate, "Rotation (rpm):", "electrode rotation rate", "100");
    TextRrate.Hide();
    Init(TextDis, "Dis (cm)", "Distance", "1");

    CheckPreCon.SetCaption("Preconcentration");
    FramePre.Hide();
    Init(txtEPre, "E pre (V)", "preconcentration potential", "-0.3");
    Init(txtTPre, "t pre (s)", "preconcentration time", "600");
    Init(txtPconst, "P const", "electrode constant", "10");
    Init(txtRStir, "R stir  (rpm)", "stirring rate", "100");
    Init(txtTpreconst, "t pre const (/s)", "preconcentration time constant", "1e-3");
    cmdOK.SetCaption("OK");

    // Handlers last, so the start-up values above run none of them.
    Estep.OnChange([this] { Estep_Change(); });
    V.OnChange([this] { Estep_Change(); });
    TextF.OnChange([this] { TextF_Change(); });
    radius.OnChange([this] { radius_Change(); });
    leng.OnChange([this] { radius_Change(); });
    optElectrode.OnClick([this](int index) { optElectrode_Click(index); });
    CheckPreCon.OnClick([this] { CheckPreCon_Click(); });
    ComboWave.OnChange([this] { ComboWave_Change(); });
    td.OnChange([this] {
        if (!followingStep_) stepTime_ = ReadNumber(td.Text());
    });
}

bool FormIns::OK() {
    if (!CheckFields()) return false;
    const bool staircase = ComboWave.ListIndex() == 1;
    const bool averaged = ComboSampling.ListIndex() == 1;
    const double samplePart = ReadNumber(txtSamplePart.Text());
    const double samples = ReadNumber(txtSamples.Text());
    if (staircase && averaged &&
        (!(samplePart > 0.0 && samplePart <= 100.0) || !(samples >= 1.0 && samples <= 1000.0) ||
         samples != std::floor(samples))) {
        context_.messages->Show(kSamplingOutOfRange);
        return false;
    }
    std::string programmeError;
    const std::optional<std::vector<ProgrammeSegment>> segments = ReadProgramme(programmeError);
    const double rest = NumberOf(txtRest, ReadNumber);
    if (!segments || !(rest >= 0.0)) {
        context_.messages->Show(kProgrammeError +
                                (segments ? "the rest must not be negative" : programmeError) +
                                ".");
        return false;
    }
    double temperature = ReadNumber(txttemp.Text()) + kCelsiusOffset;
    if (!(temperature > 0.0)) {
        context_.messages->Show(kTemperatureTooLow);
        return false;
    }

    context_.formMech->OK();

    ParameterSet& p = *context_.params;
    p.Estart = NumberOf(Estart, ReadNumber);
    p.Eend = NumberOf(Eend, ReadNumber);
    p.Estep = std::fabs(NumberOf(Estep, ReadNumberStrict));
    p.Area = ReadNumber(ARE.Text());
    p.Cdl = ReadNumber(Cdl.Text());
    p.Cdl1 = ReadNumber(txtCdl1.Text());
    p.Cdl2 = ReadNumber(txtCdl2.Text());
    p.Cdl3 = ReadNumber(txtCdl3.Text());
    p.AdditiveCharging = CheckAdditive.Value();
    p.Ru = ReadNumber(txtRu.Text());
    p.Temperature = temperature;
    p.Epulse = ReadNumber(Epulse.Text());
    p.Noise = ReadNumber(Noise.Text());
    p.td = stepTime_;
    p.tp = ReadNumber(tp.Text());
    p.ScanRate = std::fabs(NumberOf(V, ReadNumberStrict));
    p.Length = ReadNumber(leng.Text());
    p.Radius = ReadNumber(radius.Text());
    p.Rotation = ReadNumber(TextRrate.Text()) * kPi / 30.0;

    const double scanModes[3] = {0.5, 1.0, 2.0};
    int position = ComboScan.ListIndex();
    if (position >= 0 && position < 3) p.ScanMode = scanModes[position];
    p.Waveform = staircase ? SweepWaveform::kStaircase : SweepWaveform::kLinearRamp;
    p.Sampling = averaged ? StepSampling::kAverage : StepSampling::kEndOfStep;
    if (staircase && averaged) {
        p.SampleFraction = samplePart / 100.0;
        p.SampleCount = static_cast<int>(samples);
    }
    p.Segments = *segments;
    p.RestTime = rest;
    if (!p.Segments.empty()) {
        // The first potential and the first vertex describe the programme where one pair of
        // potentials is asked for (pre-equilibration, reports).
        // A hold before the first ramp (a recorded rest) is no vertex.
        p.Estart = p.Segments.front().Ebegin;
        p.Eend = p.Segments.front().Eend;
        for (const ProgrammeSegment& segment : p.Segments)
            if (segment.kind == ProgrammeSegment::Kind::kRamp) {
                p.Eend = segment.Eend;
                break;
            }
    }

    radius_Change();
    return true;
}

bool FormIns::CheckFields() {
    // The preconcentration fields count only while preconcentration is ticked; td and tp follow
    // E step / v and f but are read as they stand (tp can be typed, both come from sessions).
    std::vector<const TextBox*> boxes = {
        &Estep,      &V,     &Estart, &Eend,      &td,      &txttemp, &TextF, &tp,
        &Epulse,     &Noise, &Cdl,    &txtCdl1,   &txtCdl2, &txtCdl3, &txtRu, &txtSamplePart,
        &txtSamples, &ARE,   &radius, &TextRrate, &TextDis, &leng};
    if (CheckPreCon.Value())
        for (const TextBox* box : {&txtEPre, &txtTPre, &txtPconst, &txtRStir, &txtTpreconst})
            boxes.push_back(box);
    // The names only for a field that fails (building them costs more than the check).
    if (FieldsHoldNumbers(boxes)) return true;
    std::vector<NumberField> fields;
    for (const TextBox* box : boxes)
        fields.push_back(
            {box, box == &leng ? FieldName(leng, LabelLength.Caption()) : FieldName(*box)});
    return CheckNumberFields(fields, *context_.messages);
}

void FormIns::cmdOK_Click() {
    DialogAction action(context_);
    if (OK()) Hide();
}

std::optional<std::vector<ProgrammeSegment>> FormIns::ReadProgramme(std::string& error) const {
    double cycles = 1.0;
    try {
        cycles = ReadNumberStrict(txtCycles.Text());
    } catch (const RunError&) {
        cycles = 0.0;
    }
    if (!(cycles >= 1.0 && cycles <= 1000.0) || cycles != std::floor(cycles)) {
        error = "Cycles must be a whole number from 1 to 1000 (\"" + txtCycles.Text() + "\")";
        return std::nullopt;
    }
    const int n = static_cast<int>(cycles);
    auto blank = [](const std::string& t) {
        return t.find_first_not_of(" \t") == std::string::npos;
    };
    if (!blank(txtSegments.Text())) {
        std::optional<std::vector<ProgrammeSegment>> table =
            txtSegments.Text() == heldSegmentText_ ? heldSegments_
                                                   : ReadSegmentText(txtSegments.Text(), error);
        if (!table) return std::nullopt;
        if (table->empty()) {
            error = "the segment table holds no segment";
            return std::nullopt;
        }
        std::vector<ProgrammeSegment> out;
        for (int c = 0; c < n; ++c) out.insert(out.end(), table->begin(), table->end());
        return out;
    }
    if (!blank(txtVertices.Text())) {
        std::vector<double> vertices;
        std::string text = txtVertices.Text();
        for (char& c : text)
            if (c == ',' || c == ';' || c == '\t') c = ' ';
        std::size_t at = 0;
        while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            try {
                vertices.push_back(ReadNumberStrict(text.substr(at, end - at)));
            } catch (const RunError&) {
                error = "the vertex \"" + text.substr(at, end - at) + "\" is not a number";
                return std::nullopt;
            }
            at = end;
        }
        if (vertices.size() < 2) {
            error = "the vertices need two potentials at least, the first where the sweep starts";
            return std::nullopt;
        }
        return VertexProgramme(vertices, n);
    }
    return std::vector<ProgrammeSegment>{};
}

void FormIns::ShowProgramme(const CurveExperiment& programme, bool withScanRate) {
    held_.clear();
    auto show = [this](TextBox& box, double value) {
        box.SetNumber(value);
        held_.push_back({&box, box.Text(), value});
    };
    show(Estart, programme.Estart);
    show(Eend, programme.Eend);
    show(Estep, programme.Estep);
    ComboScan.SetListIndex(programme.ScanMode == 1.0 ? 1 : 0);
    if (withScanRate) {
        V.SetNumber(programme.ScanRate);
        held_.push_back({&V, V.Text(), ShownNumber(programme.ScanRate)});
    }
    ShowProgramme(programme.Segments);
    txtRest.SetText(ExactNumberText(programme.RestTime));
    held_.push_back({&txtRest, txtRest.Text(), programme.RestTime});
}

void FormIns::ShowProgramme(const std::vector<ProgrammeSegment>& segments) {
    txtVertices.SetText("");
    txtCycles.SetText("1");
    heldSegments_ = segments;
    heldSegmentText_ = SegmentText(segments);
    txtSegments.SetText(heldSegmentText_);
}

double FormIns::NumberOf(const TextBox& box, double (*read)(std::string_view)) const {
    for (const HeldNumber& held : held_)
        if (held.box == &box && held.text == box.Text()) return held.value;
    return read(box.Text());
}

void FormIns::Form_Load() {
    ComboScan.SetListIndex(0);
    ComboWave.SetListIndex(0);
    ComboSampling.SetListIndex(0);
}

void FormIns::ComboWave_Change() {
    const bool staircase = ComboWave.ListIndex() == 1 && ComboWave.Visible();
    ComboSampling.SetVisible(staircase);
    txtSamplePart.SetVisible(staircase);
    txtSamples.SetVisible(staircase);
}

void FormIns::Form_Activate() {
    switch (context_.params->Technique) {
        case TechniqueId::kSweep:
        case TechniqueId::kDc:
            V.Show();
            ComboWave.SetVisible(context_.params->Technique == TechniqueId::kSweep);
            TextF.Hide();
            tp.Hide();
            Epulse.Hide();
            break;
        case TechniqueId::kNormalPulse:
        case TechniqueId::kDifferentialPulse:
            V.Show();
            ComboWave.Hide();
            TextF.Hide();
            tp.Show();
            tp.SetEditable(true);
            Epulse.Show();
            break;
        case TechniqueId::kSquareWave:
            V.Hide();
            ComboWave.Hide();
            TextF.Show();
            tp.Show();
            tp.SetEditable(false);
            Epulse.Show();
            break;
        default:
            break;
    }
    ComboWave_Change();
}

void FormIns::optElectrode_Click(int index) {
    const auto electrode = static_cast<ElectrodeId>(index);
    context_.params->Electrode = electrode;
    const bool cylinder =
        electrode == ElectrodeId::kCylinder || electrode == ElectrodeId::kHemicylinder;
    const bool film = electrode == ElectrodeId::kThinFilm;
    const bool length = cylinder || film;
    const bool radial = electrode != ElectrodeId::kPlanar && !film;
    leng.SetVisible(length);
    LabelLength.SetVisible(length);
    if (cylinder) LabelLength.SetCaption("Length (cm)");
    if (film) LabelLength.SetCaption("Thick (cm)");
    radius.SetVisible(radial);
    ARE.SetEditable(!radial);
    TextRrate.SetVisible(electrode == ElectrodeId::kRotatingDisk);
    radius_Change();
}

void FormIns::radius_Change() {
    ParameterSet& p = *context_.params;
    const double r = ReadNumber(radius.Text());
    const double L = ReadNumber(leng.Text());
    const double R = p.Radius;
    const double Lp = p.Length;
    std::optional<double> exact;
    auto writeArea = [&](double area) {
        ARE.SetText(FormatNumber(area, "0.##e-0"));
        exact = area;
    };
    switch (p.Electrode) {
        case ElectrodeId::kPlanar:
        case ElectrodeId::kThinFilm:
            p.ElectrodeVolume = Lp * ReadNumber(ARE.Text());
            break;
        case ElectrodeId::kSphere:
            writeArea(4 * kPi * r * r);
            p.ElectrodeVolume = 4 * kPi * R * R * R / 3;
            break;
        case ElectrodeId::kHemisphere:
            writeArea(2 * kPi * r * r);
            p.ElectrodeVolume = 2 * kPi * R * R * R / 3;
            break;
        case ElectrodeId::kMicrodisc:
        case ElectrodeId::kRotatingDisk:
            writeArea(kPi * r * r);
            p.ElectrodeVolume = Lp * ReadNumber(ARE.Text());
            break;
        case ElectrodeId::kCylinder:
            writeArea(2 * kPi * r * L + kPi * r * r);
            p.ElectrodeVolume = kPi * R * R * Lp;
            break;
        case ElectrodeId::kHemicylinder:
            writeArea(kPi * r * L + 0.5 * kPi * r * r);
            p.ElectrodeVolume = 0.5 * kPi * R * R * Lp;
            break;
        default:
            break;
    }
    p.Area = ReadNumber(ARE.Text());
    // The engines take the area before its rounding for the field (a sphere of 1.00499e-4 cm2
    // shows 1.e-4).
    p.GeometricArea = exact;
}

void FormIns::Estep_Change() {
    const std::string& step = Estep.Text();
    const std::string& rate = V.Text();
    if (NumberTextFault(step).empty() && NumberTextFault(rate).empty()) {
        try {
            const double stepValue = ReadNumberStrict(step);
            const double rateValue = ReadNumberStrict(rate);
            const double dropTime = Div(stepValue, rateValue);
            followed_.push_back({step, rate, td.Text(), stepTime_});
            if (followed_.size() > 64) followed_.erase(followed_.begin());
            followingStep_ = true;
            td.SetNumber(dropTime);
            followingStep_ = false;
            stepTime_ = ShownStepTime(stepValue, rateValue);
        } catch (const RunError&) {
            // td keeps its text and its step time.
        }
        return;
    }
    // Not a number (yet): t drop goes back to what it was before the keystrokes that led here,
    // so "2,5" typed into E step leaves it alone rather than at 200 = 2 / v from the "2".
    auto startsWith = [](const std::string& text, const std::string& part) {
        return text.compare(0, part.size(), part) == 0;
    };
    while (!followed_.empty() && startsWith(step, followed_.back().step) &&
           startsWith(rate, followed_.back().rate)) {
        followingStep_ = true;
        td.SetText(followed_.back().td);
        followingStep_ = false;
        stepTime_ = followed_.back().stepTime;
        followed_.pop_back();
    }
}

void FormIns::TextF_Change() {
    try {
        tp.SetNumber(Div(0.5, ReadNumberStrict(TextF.Text())));
    } catch (const RunError&) {
        // tp keeps its text.
    }
}

void FormIns::CheckPreCon_Click() {
    FramePre.SetVisible(!FramePre.Visible());
    TransferParameters(context_);
}

}  // namespace quelm
