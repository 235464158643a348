#include "app/program_controls.h"

#include <algorithm>
#include <cctype>

#include "app/program_state.h"
#include "dialogs/form_option.h"

namespace quelm {
namespace {

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

FormControls ControlsOf(FormOption& form) {
    FormControls table("formOption");
    table.AddCheck("CheckGrid", kNoIndex, form.CheckGrid);
    table.AddCheck("overlap", kNoIndex, form.overlap);
    table.AddCheck("CheckXdir", kNoIndex, form.CheckXdir);
    table.AddCheck("Xauto", kNoIndex, form.Xauto);
    table.AddCheck("Yauto", kNoIndex, form.Yauto);
    table.AddText("XminText", kNoIndex, form.XminText);
    table.AddText("XmaxText", kNoIndex, form.XmaxText);
    table.AddText("YminText", kNoIndex, form.YminText);
    table.AddText("YmaxText", kNoIndex, form.YmaxText);
    table.MarkTextsAsNumbers();  // the axis limits: a session's value is checked like a typed one
    for (auto [name, label] :
         {std::pair{"Label2", &form.Label2}, std::pair{"Label3", &form.Label3},
          std::pair{"Label4", &form.Label4}, std::pair{"Label5", &form.Label5}})
        table.AddLabel(name, kNoIndex, *label, false);
    table.AddCombo("ComboY", kNoIndex, form.ComboY);
    table.AddCheck("CheckXlog", kNoIndex, form.CheckXlog);
    table.AddCheck("CheckYlog", kNoIndex, form.CheckYlog);
    table.AddCheck("CheckLegend", kNoIndex, form.CheckLegend);
    table.AddCheck("CheckLayout", kNoIndex, form.CheckLayout);
    table.AddCombo("ComboUnit", kNoIndex, form.ComboUnit);
    table.AddCombo("ComboSign", kNoIndex, form.ComboSign);
    // Sessions written before the log axes, the legend, the measured layout, the current's
    // unit and the sign convention were offered: the plot as it was then drawn (the earlier
    // layout, linear axes, Quelm's own sign).
    table.SetWhenAbsent("CheckXlog", "0");
    table.SetWhenAbsent("CheckYlog", "0");
    table.SetWhenAbsent("CheckLegend", "1");
    table.SetWhenAbsent("CheckLayout", "1");
    table.SetWhenAbsent("ComboUnit", form.ComboUnit.Items().front());
    table.SetWhenAbsent("ComboSign", form.ComboSign.Items().front());
    // A session keeps each curve's group; the buttons, one control array per style, follow.
    for (int c = 0; c < FormOption::kStyledCurves; ++c)
        table.AddOptionGroup("Linestyle", c, form.LinestyleGroup(c));
    for (int style = 1; style <= 3; ++style)
        for (int c = 0; c < FormOption::kStyledCurves; ++c)
            table.AddOption("linestyle" + std::to_string(style), c, form.LinestyleGroup(c), style);
    table.AddButton("cmdOK", form.cmdOK, [&form] { form.cmdOK_Click(); });
    return table;
}

ProgramControls::ProgramControls(ProgramState& state) {
    forms_.push_back(ControlsOf(state.formTech));
    forms_.push_back(ControlsOf(state.formMech));
    forms_.push_back(ControlsOf(state.formIns));
    forms_.push_back(ControlsOf(state.formExpr));
    forms_.push_back(ControlsOf(state.formOption));
    forms_.push_back(ControlsOf(state.formImport));
    forms_.push_back(ControlsOf(state.formBaseline));
    forms_.push_back(ControlsOf(state.formCurveList));
}

const FormControls* ProgramControls::FindForm(const std::string& form) const {
    for (const FormControls& f : forms_)
        if (f.Form() == form) return &f;
    return nullptr;
}

bool ProgramControls::SplitAddress(const std::string& text, Address& address) {
    std::size_t i = 0;
    auto name = [&](std::string& out) {
        if (i >= text.size() || !IsNameStart(text[i])) return false;
        std::size_t start = i;
        while (i < text.size() && IsNameChar(text[i])) ++i;
        out = text.substr(start, i - start);
        return true;
    };
    std::string form, control;
    if (!name(form) || i >= text.size() || text[i] != '.') return false;
    ++i;
    if (!name(control)) return false;
    int index = kNoIndex;
    if (i < text.size()) {
        if (text[i] != '(') return false;
        std::size_t close = text.find(')', i);
        if (close == std::string::npos || close != text.size() - 1) return false;
        std::string digits = text.substr(i + 1, close - i - 1);
        while (!digits.empty() && digits.front() == ' ') digits.erase(digits.begin());
        while (!digits.empty() && digits.back() == ' ') digits.pop_back();
        if (digits.empty() || digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0; }))
            return false;
        index = std::stoi(digits);
    }
    address.form = form;
    address.key = ControlKey(control, index);
    return true;
}

const NamedControl* ProgramControls::Find(const std::string& text) const {
    Address address;
    if (!SplitAddress(text, address)) return nullptr;
    const FormControls* form = FindForm(address.form);
    return form ? form->Find(address.key) : nullptr;
}

std::string ProgramControls::Unknown(const std::string& text) const {
    Address address;
    if (!SplitAddress(text, address))
        return "\"" + text + "\" is not a control address (Form.Control or Form.Control(index))";
    const FormControls* form = FindForm(address.form);
    if (!form) {
        std::string known;
        for (const FormControls& f : forms_) known += (known.empty() ? "" : ", ") + f.Form();
        for (const FormControls& f : forms_)
            if (SameNameIgnoringCase(f.Form(), address.form))
                return "unknown form " + address.form + " (did you mean " + f.Form() + "?)";
        return "unknown form " + address.form + " (the forms are " + known + ")";
    }
    for (const NamedControl& c : form->Controls())
        if (SameNameIgnoringCase(c.Key(), address.key))
            return "unknown control " + text + " (did you mean " + form->Form() + "." + c.Key() +
                   "?)";
    // A control array addressed without its index, or an index beyond the array.
    std::string stem = address.key.substr(0, address.key.find('('));
    int lo = 0, hi = -1;
    for (const NamedControl& c : form->Controls()) {
        if (c.name != stem || c.index == kNoIndex) continue;
        if (hi < lo) lo = hi = c.index;
        lo = std::min(lo, c.index);
        hi = std::max(hi, c.index);
    }
    if (hi >= lo)
        return "unknown control " + text + " (" + form->Form() + "." + stem + " has the indices " +
               std::to_string(lo) + " to " + std::to_string(hi) + ")";
    return "unknown control " + text;
}

}  // namespace quelm
