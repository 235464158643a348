// The controls of a form addressed by name: `Estep`, `CheckFitted(7)`, `optElectrode`.
//
// A table per form lists every control a script or a session file may reach, under the
// control's own name and index. Each entry reads and writes through the control's setters, so
// the change and click handlers run as they do for a user's edit. An option group has one entry
// under the group's name whose value is the selected index, and one entry per option button.
// The names are the dialogs' own, odd ones included (`txttemp`, `formOption`): session files
// and scripts use them, so they stay as they are (docs/naming.md).
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quelm {

class FormTech;
class FormMech;
class FormIns;
class FormExpr;
class FormImport;
class FormBaseline;
class FormCurveList;
class TextBox;
class Label;
class CheckBox;
class ComboBox;
class CommandButton;

enum class ControlKind {
    kTextBox,        // value: the text
    kLabel,          // value: the caption; written only by the program (and sessions)
    kCheckBox,       // value: "1" ticked, "0" clear; a click flips it
    kComboBox,       // value: the selected item's text, "" for none
    kOptionGroup,    // value: the selected option's index
    kOptionButton,   // value: "1" selected, "0" not; a click (or the value 1) selects it
    kCommandButton,  // no value; a click presses it
};

inline constexpr int kNoIndex = std::numeric_limits<int>::min();

struct NamedControl {
    std::string name;
    int index = kNoIndex;
    ControlKind kind = ControlKind::kTextBox;
    // Kept in a session file: the inputs, and the captions that carry state of their own.
    bool stored = false;
    // A text box the dialogs read as a number (every text box of the Instrument and Chemicals
    // dialogs); a session value for it must be one (an empty value is left to the dialog's
    // own check, which skips the fields it does not read).
    bool number = false;
    // A stored control added after session files were first written: the value that a file
    // without its line means (the behaviour before the control existed). Without it such a
    // file is refused.
    std::optional<std::string> whenAbsent;
    // A text box's longest value, in characters (TextBox::maxLength); 0 for no limit.
    std::size_t maxLength = 0;

    std::function<std::string()> value;
    std::function<std::string()> caption;  // check boxes and option buttons; may be empty
    // Writes a value that Check accepted, through the control's setter.
    std::function<void(const std::string&)> set;
    std::function<void()> click;
    std::function<std::vector<std::string>()> items;  // combo boxes
    int firstOption = 0, lastOption = 0;              // option groups

    // "Estep", "CheckFitted(7)".
    std::string Key() const;
    bool Settable() const { return set != nullptr; }
    bool Clickable() const { return click != nullptr; }
    // Empty when `v` is a value this control can take, else what is wrong with it.
    std::string Check(const std::string& v) const;
    // Empty unless this is a number field and `v` is neither empty nor a number; else what
    // is wrong, as the rest of a sentence after the key ("is not a number: \"2,5\" ...").
    std::string CheckNumber(const std::string& v) const;
};

// "Name" or "Name(index)".
std::string ControlKey(const std::string& name, int index);

// The named controls of one form, in the form's order.
class FormControls {
  public:
    explicit FormControls(std::string form) : form_(std::move(form)) {}

    const std::string& Form() const { return form_; }
    const std::vector<NamedControl>& Controls() const { return controls_; }
    // True when a session file has a section for this form (some control is stored).
    bool Stored() const;
    // By key ("CheckFitted(7)"); nullptr when the form has no such control.
    const NamedControl* Find(const std::string& key) const;

    void Add(NamedControl control);
    // Marks every text box added so far as a number field.
    void MarkTextsAsNumbers();
    // Gives a control its value for session files that lack it (NamedControl::whenAbsent).
    void SetWhenAbsent(const std::string& key, std::string value);
    // No control of this form goes into a session file.
    void Unstore();
    void AddText(const std::string& name, int index, TextBox& box);
    void AddLabel(const std::string& name, int index, Label& label, bool stored);
    void AddCheck(const std::string& name, int index, CheckBox& box);
    void AddCombo(const std::string& name, int index, ComboBox& box);
    void AddButton(const std::string& name, CommandButton& button, std::function<void()> press);
    // The group entry and one entry per option of an OptionArray.
    template <typename Options>
    void AddOptions(const std::string& name, Options& options);
    // The entry of an option group alone (its value: the selected option's index) ...
    template <typename Options>
    void AddOptionGroup(const std::string& name, int index, Options& options);
    // ... and the entry of its option `option`, under a name and index of its own.
    template <typename Options>
    void AddOption(const std::string& name, int index, Options& options, int option);
    template <typename Array>
    void AddTexts(const std::string& name, Array& array) {
        for (int i = Array::kLower; i <= Array::kUpper; ++i) AddText(name, i, array(i));
    }
    template <typename Array>
    void AddLabels(const std::string& name, Array& array, bool stored) {
        for (int i = Array::kLower; i <= Array::kUpper; ++i) AddLabel(name, i, array(i), stored);
    }
    template <typename Array>
    void AddChecks(const std::string& name, Array& array) {
        for (int i = Array::kLower; i <= Array::kUpper; ++i) AddCheck(name, i, array(i));
    }
    template <typename Array>
    void AddCombos(const std::string& name, Array& array) {
        for (int i = Array::kLower; i <= Array::kUpper; ++i) AddCombo(name, i, array(i));
    }

  private:
    // A new entry with what every Add... gives first: its key, its kind and whether it is stored.
    static NamedControl Entry(const std::string& name, int index, ControlKind kind, bool stored);

    std::string form_;
    std::vector<NamedControl> controls_;
    std::unordered_map<std::string, std::size_t> byKey_;
};

// The tables of the four input dialogs. Each refers to its form, which must outlive it.
FormControls ControlsOf(FormTech& form);
FormControls ControlsOf(FormMech& form);
FormControls ControlsOf(FormIns& form);
FormControls ControlsOf(FormExpr& form);
// The Import Data dialog: reachable by scripts, never stored in a session.
FormControls ControlsOf(FormImport& form);
// The Peak Baseline dialog: reachable by scripts, never stored in a session.
FormControls ControlsOf(FormBaseline& form);
// The Curve List window, likewise: ListCurves (the selected curve's number), CheckVisible(1..6)
// (a curve's Shown tick), txtName and the buttons.
FormControls ControlsOf(FormCurveList& form);

template <typename Options>
void FormControls::AddOptions(const std::string& name, Options& options) {
    AddOptionGroup(name, kNoIndex, options);
    for (int i = Options::kLower; i <= Options::kUpper; ++i) AddOption(name, i, options, i);
}

template <typename Options>
void FormControls::AddOptionGroup(const std::string& name, int index, Options& options) {
    Options* group = &options;
    NamedControl entry = Entry(name, index, ControlKind::kOptionGroup, true);
    entry.firstOption = Options::kLower;
    entry.lastOption = Options::kUpper;
    entry.value = [group] { return std::to_string(group->Selected()); };
    entry.set = [group](const std::string& v) { group->Select(std::stoi(v)); };
    Add(std::move(entry));
}

template <typename Options>
void FormControls::AddOption(const std::string& name, int index, Options& options, int option) {
    Options* group = &options;
    const int i = option;
    NamedControl entry = Entry(name, index, ControlKind::kOptionButton, false);
    entry.value = [group, i] { return std::string((*group)(i).Value() ? "1" : "0"); };
    entry.caption = [group, i] { return (*group)(i).Caption(); };
    entry.set = [group, i](const std::string&) { group->Select(i); };
    entry.click = [group, i] { group->Select(i); };
    Add(std::move(entry));
}

}  // namespace quelm
