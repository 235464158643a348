#include "dialogs/control_registry.h"

#include <algorithm>

#include "dialogs/field_check.h"
#include "dialogs/form_baseline.h"
#include "dialogs/form_curve_list.h"
#include "dialogs/form_expr.h"
#include "dialogs/form_import.h"
#include "dialogs/form_ins.h"
#include "dialogs/form_mech.h"
#include "dialogs/form_tech.h"
#include "model/form_controls.h"

namespace quelm {
namespace {

// A whole decimal integer, with an optional sign.
bool ReadInteger(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9) return false;
    std::size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start == text.size()) return false;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    value = std::stoi(text);
    return true;
}

// Characters of UTF-8 text: every byte but the continuation bytes (10xxxxxx). The window's
// field counts UTF-16 units, never fewer, so what it takes is never refused here.
std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string TrimText(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string ControlKey(const std::string& name, int index) {
    if (index == kNoIndex) return name;
    return name + "(" + std::to_string(index) + ")";
}

std::string NamedControl::Key() const {
    return ControlKey(name, index);
}

std::string NamedControl::Check(const std::string& v) const {
    switch (kind) {
        case ControlKind::kTextBox:
            if (maxLength && v.size() > maxLength && CharacterCount(v) > maxLength)
                return "the field holds at most " + std::to_string(maxLength) +
                       " characters (the text has " + std::to_string(CharacterCount(v)) + ")";
            return {};
        case ControlKind::kLabel:
            return {};
        case ControlKind::kCheckBox:
            if (v == "0" || v == "1") return {};
            return "a tick must be 1 (ticked) or 0 (clear), not \"" + v + "\"";
        case ControlKind::kOptionButton:
            if (v == "1") return {};
            return "an option is selected with 1 (it is cleared by selecting another), not \"" + v +
                   "\"";
        case ControlKind::kComboBox: {
            if (!items) return {};  // a list filled at run time checks its value when set
            std::vector<std::string> list = items ? items() : std::vector<std::string>{};
            if (v.empty() || std::find(list.begin(), list.end(), v) != list.end()) return {};
            std::string known;
            for (const std::string& item : list) known += (known.empty() ? "" : ", ") + item;
            return "\"" + v + "\" is not an item of the list (" + known + ")";
        }
        case ControlKind::kOptionGroup: {
            int selected = 0;
            if (ReadInteger(v, selected) && selected >= firstOption && selected <= lastOption)
                return {};
            return "the option must be a number from " + std::to_string(firstOption) + " to " +
                   std::to_string(lastOption) + ", not \"" + v + "\"";
        }
        case ControlKind::kCommandButton:
            return "a button has no value";
    }
    return {};
}

std::string NamedControl::CheckNumber(const std::string& v) const {
    if (!number || TrimText(v).empty()) return {};
    return NumberTextFault(v);
}

void FormControls::MarkTextsAsNumbers() {
    for (NamedControl& c : controls_)
        if (c.kind == ControlKind::kTextBox) c.number = true;
}

const NamedControl* FormControls::Find(const std::string& key) const {
    auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : &controls_[found->second];
}

bool FormControls::Stored() const {
    return std::any_of(controls_.begin(), controls_.end(),
                       [](const NamedControl& c) { return c.stored; });
}

// A list the dialog fills when it reads a file, so a script's value is checked when it is set:
// the whole item, or the part before " (" ("cycle 2"), or before ": " ("2"), or after it
// ("Ewe/V").
NamedControl RuntimeCombo(const std::string& name, ComboBox& box) {
    ComboBox* b = &box;
    NamedControl c;
    c.name = name;
    c.kind = ControlKind::kComboBox;
    c.value = [b] { return b->Text(); };
    c.set = [b, name](const std::string& v) {
        const std::vector<std::string>& list = b->Items();
        for (std::size_t k = 0; k < list.size(); ++k) {
            const std::string& item = list[k];
            const std::size_t colon = item.find(": ");
            if (item == v || item.substr(0, item.find(" (")) == v ||
                (colon != std::string::npos &&
                 (item.substr(0, colon) == v || item.substr(colon + 2) == v))) {
                b->SetListIndex(static_cast<int>(k));
                return;
            }
        }
        std::string known;
        for (const std::string& item : list) known += (known.empty() ? "" : ", ") + item;
        throw RunError(name + ": \"" + v + "\" is not an item of the list (" +
                       (known.empty() ? "empty until a file is read" : known) + ")");
    };
    return c;
}

FormControls ControlsOf(FormImport& form) {
    FormControls table("FormImport");
    table.AddText("txtFile", kNoIndex, form.txtFile);
    table.AddButton("cmdBrowse", form.cmdBrowse, [&form] { form.cmdBrowse_Click(); });
    table.AddLabel("lblFormat", kNoIndex, form.lblFormat, false);
    table.AddLabel("lblColumns", kNoIndex, form.lblColumns, false);
    table.AddLabel("lblPreview", kNoIndex, form.lblPreview, false);
    table.Add(RuntimeCombo("ComboPotential", form.ComboPotential));
    table.Add(RuntimeCombo("ComboCurrent", form.ComboCurrent));
    table.Add(RuntimeCombo("ComboCycle", form.ComboCycle));
    table.AddCombo("ComboWave", kNoIndex, form.ComboWave);
    table.AddCombo("ComboSampling", kNoIndex, form.ComboSampling);
    table.AddText("txtSamplePart", kNoIndex, form.txtSamplePart);
    table.AddText("txtSamples", kNoIndex, form.txtSamples);
    table.AddCheck("CheckCut", kNoIndex, form.CheckCut);
    table.AddCheck("CheckFlip", kNoIndex, form.CheckFlip);
    table.AddLabel("lblSign", kNoIndex, form.lblSign, false);
    table.AddText("txtScanRate", kNoIndex, form.txtScanRate);
    table.AddLabel("lblSummary", kNoIndex, form.lblSummary, false);
    table.AddButton("cmdOK", form.cmdOK, [&form] { form.cmdOK_Click(); });
    table.AddButton("cmdCancel", form.cmdCancel, [&form] { form.cmdCancel_Click(); });
    table.Unstore();
    return table;
}

FormControls ControlsOf(FormCurveList& form) {
    FormControls table("FormCurveList");
    NamedControl list;
    list.name = "ListCurves";
    list.kind = ControlKind::kOptionGroup;
    list.firstOption = 1;
    list.lastOption = kMaxCurves;
    list.value = [&form] { return std::to_string(form.Selected()); };
    list.set = [&form](const std::string& v) {
        int curve = 0;
        ReadInteger(v, curve);
        form.List_Click(curve);
    };
    table.Add(std::move(list));
    for (int curve = 1; curve <= kMaxCurves; ++curve) {
        NamedControl shown;
        shown.name = "CheckVisible";
        shown.index = curve;
        shown.kind = ControlKind::kCheckBox;
        shown.value = [&form, curve] {
            const std::vector<FormCurveList::Row> rows = form.Rows();
            const bool visible = curve <= static_cast<int>(rows.size()) &&
                                 rows[static_cast<std::size_t>(curve - 1)].visible;
            return std::string(visible ? "1" : "0");
        };
        shown.set = [&form, curve](const std::string& v) {
            form.CheckVisible_Click(curve, v == "1");
        };
        table.Add(std::move(shown));
    }
    table.AddText("txtName", kNoIndex, form.txtName);
    table.AddButton("cmdDelete", form.cmdDelete, [&form] { form.cmdDelete_Click(); });
    table.AddButton("cmdRename", form.cmdRename, [&form] { form.cmdRename_Click(); });
    table.AddButton("cmdCurrent", form.cmdCurrent, [&form] { form.cmdCurrent_Click(); });
    table.AddButton("cmdClose", form.cmdClose, [&form] { form.cmdClose_Click(); });
    table.Unstore();
    return table;
}

FormControls ControlsOf(FormBaseline& form) {
    FormControls table("FormBaseline");
    table.AddCheck("CheckBaseline", kNoIndex, form.CheckBaseline);
    table.AddText("txtFrom", kNoIndex, form.txtFrom);
    table.AddText("txtTo", kNoIndex, form.txtTo);
    table.AddButton("cmdOK", form.cmdOK, [&form] { form.cmdOK_Click(); });
    table.Unstore();
    return table;
}

void FormControls::Unstore() {
    for (NamedControl& c : controls_) c.stored = false;
}

void FormControls::Add(NamedControl control) {
    byKey_[control.Key()] = controls_.size();
    controls_.push_back(std::move(control));
}

void FormControls::SetWhenAbsent(const std::string& key, std::string value) {
    controls_.at(byKey_.at(key)).whenAbsent = std::move(value);
}

NamedControl FormControls::Entry(const std::string& name, int index, ControlKind kind,
                                 bool stored) {
    NamedControl c;
    c.name = name;
    c.index = index;
    c.kind = kind;
    c.stored = stored;
    return c;
}

void FormControls::AddText(const std::string& name, int index, TextBox& box) {
    TextBox* b = &box;
    NamedControl c = Entry(name, index, ControlKind::kTextBox, true);
    c.maxLength = b->maxLength;
    c.value = [b] { return b->Text(); };
    c.set = [b](const std::string& v) { b->SetText(v); };
    Add(std::move(c));
}

void FormControls::AddLabel(const std::string& name, int index, Label& label, bool stored) {
    Label* l = &label;
    NamedControl c = Entry(name, index, ControlKind::kLabel, stored);
    c.value = [l] { return l->Caption(); };
    c.set = [l](const std::string& v) { l->SetCaption(v); };
    Add(std::move(c));
}

void FormControls::AddCheck(const std::string& name, int index, CheckBox& box) {
    CheckBox* b = &box;
    NamedControl c = Entry(name, index, ControlKind::kCheckBox, true);
    c.value = [b] { return std::string(b->Value() ? "1" : "0"); };
    c.caption = [b] { return b->Caption(); };
    c.set = [b](const std::string& v) { b->SetValue(v == "1"); };
    c.click = [b] { b->SetValue(!b->Value()); };
    Add(std::move(c));
}

void FormControls::AddCombo(const std::string& name, int index, ComboBox& box) {
    ComboBox* b = &box;
    NamedControl c = Entry(name, index, ControlKind::kComboBox, true);
    c.value = [b] { return b->Text(); };
    c.items = [b] { return b->Items(); };
    c.set = [b](const std::string& v) {
        const std::vector<std::string>& list = b->Items();
        auto found = std::find(list.begin(), list.end(), v);
        b->SetListIndex(found == list.end() ? -1 : static_cast<int>(found - list.begin()));
    };
    Add(std::move(c));
}

void FormControls::AddButton(const std::string& name, CommandButton& button,
                             std::function<void()> press) {
    CommandButton* b = &button;
    NamedControl c = Entry(name, kNoIndex, ControlKind::kCommandButton, false);
    c.caption = [b] { return b->Caption(); };
    c.click = std::move(press);
    Add(std::move(c));
}

FormControls ControlsOf(FormTech& form) {
    FormControls table("FormTech");
    table.AddOptions("optTech", form.optTech);
    table.AddButton("CmdOK", form.CmdOK, [&form] { form.CmdOK_Click(); });
    return table;
}

FormControls ControlsOf(FormMech& form) {
    FormControls table("FormMech");
    table.AddCheck("CheckDigital", kNoIndex, form.CheckDigital);
    // Sessions saved before the accurate engine lack the box: they reproduce their curves
    // with the engine they were made with.
    table.AddCheck("CheckFixedGrid", kNoIndex, form.CheckFixedGrid);
    table.SetWhenAbsent("CheckFixedGrid", "1");
    // Sessions saved before the even sub-steps after a jump keep the steps they were made
    // with, and so their curves.
    table.AddCheck("CheckEarlierSteps", kNoIndex, form.CheckEarlierSteps);
    table.SetWhenAbsent("CheckEarlierSteps", "1");
    table.AddOptions("mech", form.mech);
    table.AddCheck("CheckEarlier", kNoIndex, form.CheckEarlier);
    // Sessions from before the convolution path reproduce their curves with the earlier forms.
    table.SetWhenAbsent("CheckEarlier", "1");
    // Absent in earlier sessions: they take the second-order quadrature, the same convolution
    // made more accurate (the tick brings back the earlier curves bit for bit).
    table.AddCheck("CheckEarlierConvolution", kNoIndex, form.CheckEarlierConvolution);
    table.SetWhenAbsent("CheckEarlierConvolution", "0");
    table.AddTexts("charge", form.charge);
    table.AddCombos("NEL", form.NEL);
    table.AddTexts("chem", form.chem);
    table.AddTexts("chem2", form.chem2);
    table.AddLabel("HeadingCharge", kNoIndex, form.HeadingCharge, false);
    table.AddLabel("HeadingChem", kNoIndex, form.HeadingChem, false);
    table.AddButton("Command1", form.Command1, [&form] { form.Command1_Click(); });
    return table;
}

FormControls ControlsOf(FormIns& form) {
    FormControls table("FormIns");
    struct Field {
        const char* name;
        TextBox& box;
    };
    for (const Field& f :
         {Field{"Estart", form.Estart}, Field{"Eend", form.Eend}, Field{"Estep", form.Estep},
          Field{"V", form.V}, Field{"td", form.td}, Field{"txttemp", form.txttemp}})
        table.AddText(f.name, kNoIndex, f.box);
    table.AddCombo("ComboScan", kNoIndex, form.ComboScan);
    for (const Field& f :
         {Field{"TextF", form.TextF}, Field{"tp", form.tp}, Field{"Epulse", form.Epulse},
          Field{"Noise", form.Noise}, Field{"Cdl", form.Cdl}, Field{"txtRu", form.txtRu}})
        table.AddText(f.name, kNoIndex, f.box);
    // The polynomial Cd(E) and the charging through Ru came later: sessions without them keep
    // their constant Cd, added to the faradaic current as it was.
    table.AddText("txtCdl1", kNoIndex, form.txtCdl1);
    table.AddText("txtCdl2", kNoIndex, form.txtCdl2);
    table.AddText("txtCdl3", kNoIndex, form.txtCdl3);
    table.AddCheck("CheckAdditive", kNoIndex, form.CheckAdditive);
    table.SetWhenAbsent("txtCdl1", "0");
    table.SetWhenAbsent("txtCdl2", "0");
    table.SetWhenAbsent("txtCdl3", "0");
    table.SetWhenAbsent("CheckAdditive", "1");
    // The waveform came later: sessions without it simulate the linear ramp, as they did.
    table.AddCombo("ComboWave", kNoIndex, form.ComboWave);
    table.AddCombo("ComboSampling", kNoIndex, form.ComboSampling);
    table.AddText("txtSamplePart", kNoIndex, form.txtSamplePart);
    table.AddText("txtSamples", kNoIndex, form.txtSamples);
    table.SetWhenAbsent("ComboWave", "linear ramp");
    table.SetWhenAbsent("ComboSampling", "end of step");
    table.SetWhenAbsent("txtSamplePart", "50");
    table.SetWhenAbsent("txtSamples", "10");
    // So did the programme: sessions without it run E start, E end and Scan.
    table.AddText("txtCycles", kNoIndex, form.txtCycles);
    table.AddText("txtRest", kNoIndex, form.txtRest);
    table.SetWhenAbsent("txtCycles", "1");
    table.SetWhenAbsent("txtRest", "0");
    table.AddOptions("optElectrode", form.optElectrode);
    for (const Field& f :
         {Field{"ARE", form.ARE}, Field{"radius", form.radius}, Field{"leng", form.leng},
          Field{"TextRrate", form.TextRrate}, Field{"TextDis", form.TextDis}})
        table.AddText(f.name, kNoIndex, f.box);
    table.AddLabel("LabelLength", kNoIndex, form.LabelLength, false);
    table.AddCheck("CheckPreCon", kNoIndex, form.CheckPreCon);
    for (const Field& f : {Field{"txtEPre", form.txtEPre}, Field{"txtTPre", form.txtTPre},
                           Field{"txtPconst", form.txtPconst}, Field{"txtRStir", form.txtRStir},
                           Field{"txtTpreconst", form.txtTpreconst}})
        table.AddText(f.name, kNoIndex, f.box);
    table.MarkTextsAsNumbers();
    // Lists of numbers and words, read by the dialog's OK.
    table.AddText("txtVertices", kNoIndex, form.txtVertices);
    table.AddText("txtSegments", kNoIndex, form.txtSegments);
    table.SetWhenAbsent("txtVertices", "");
    table.SetWhenAbsent("txtSegments", "");
    table.AddButton("cmdOK", form.cmdOK, [&form] { form.cmdOK_Click(); });
    return table;
}

FormControls ControlsOf(FormExpr& form) {
    FormControls table("FormExpr");
    // The captions the program writes are kept too: the species names of an earlier scheme,
    // the reaction texts, and the initial concentrations and equilibrium constants, which a
    // step that cannot be computed leaves as they were and which the transfer reads.
    table.AddLabels("specie", form.specie, true);
    table.AddTexts("D", form.D);
    table.AddTexts("C", form.C);
    table.AddLabels("Cinit", form.Cinit, true);
    table.AddTexts("Cond", form.Cond);
    table.AddLabels("heter", form.heter, true);
    table.AddTexts("ks", form.ks);
    table.AddTexts("alph", form.alph);
    table.AddTexts("Eze", form.Eze);
    table.AddLabels("homo", form.homo, true);
    table.AddCombos("pl", form.pl);
    table.AddTexts("kf", form.kf);
    table.AddTexts("kb", form.kb);
    table.AddLabels("LabelKeq", form.LabelKeq, true);
    table.AddChecks("CheckFitted", form.CheckFitted);
    table.AddTexts("TextCmin", form.TextCmin);
    table.AddTexts("TextCmax", form.TextCmax);
    table.AddText("TextElectrolyteC", kNoIndex, form.TextElectrolyteC);
    table.AddText("TextElectrolyteCond", kNoIndex, form.TextElectrolyteCond);
    table.AddText("TextVis", kNoIndex, form.TextVis);
    table.AddText("TextGammaMax", kNoIndex, form.TextGammaMax);
    table.AddText("TextFrumkin", kNoIndex, form.TextFrumkin);
    table.MarkTextsAsNumbers();
    table.AddCheck("CheckPreEqu", kNoIndex, form.CheckPreEqu);
    table.AddCheck("CheckEarlierStep", kNoIndex, form.CheckEarlierStep);
    table.AddCheck("CheckProfile", kNoIndex, form.CheckProfile);
    table.AddCheck("CheckMultiStart", kNoIndex, form.CheckMultiStart);
    table.AddText("TextStarts", kNoIndex, form.TextStarts);
    table.AddButton("cmdOK", form.cmdOK, [&form] { form.cmdOK_Click(); });
    // Sessions written before the D, Ru and Cd slots and the step rule box: those slots
    // unticked with their start-up bounds, and the step rule they were fitted with.
    for (int slot = kEarlierFitSlots + 1; slot <= kFitSlots; ++slot) {
        table.SetWhenAbsent(ControlKey("CheckFitted", slot), "0");
        table.SetWhenAbsent(ControlKey("TextCmin", slot), FormExpr::SlotMinimum(slot));
        table.SetWhenAbsent(ControlKey("TextCmax", slot), FormExpr::SlotMaximum(slot));
    }
    table.SetWhenAbsent("CheckEarlierStep", "1");
    table.SetWhenAbsent("CheckProfile", "0");
    table.SetWhenAbsent("CheckMultiStart", "0");
    table.SetWhenAbsent("TextStarts", "8");
    // Sessions written before adsorbed species: the start-up surface, which their schemes
    // (without "(ads)" species) never read.
    table.SetWhenAbsent("TextGammaMax", "1e-10");
    table.SetWhenAbsent("TextFrumkin", "0");
    return table;
}

}  // namespace quelm
