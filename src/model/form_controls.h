// Control records of the dialog form models, and how views learn that a form changed.
//
// Every dialog (the input dialogs, Import Data, Peak Baseline and the plot's Option dialog)
// is a plain C++ model holding the state of its controls (text, caption, tick,
// selection, visibility, enabled, tooltip, list items). The Qt views and the batch runner
// drive them only through the setters below:
//
//   - TextBox::SetText, Label::SetCaption, CheckBox::SetValue, ComboBox::SetListIndex and
//     OptionArray::Select run the control's event handler (its _Change or _Click method on
//     the form) whenever the value really changes, whether a user or the program made the
//     change. That is how the program's chains run: a caption written by kf_Change fires
//     LabelKeq_Change, a step written by the import fires Estep_Change.
//   - OptionArray::Select runs the group's click handler even when the option was already
//     selected, as a click on it does. OptionGroup is a group whose buttons stand in
//     control arrays of their own.
//   - Every change of any property bumps the owning form's version counter and calls its
//     listener, so a view re-reads the model after each event (including changes that a
//     handler of another form made).
//
// Control arrays use the index range of the dialog (`charge(1..6)`, `Cond(0..5)`); an index
// outside it raises RunError("Subscript out of range").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/run_error.h"

namespace quelm {

class FormModel;

// Runs an event handler. A handler that cannot compute (a number beyond the range of numbers,
// a division by zero) leaves the fields it would have written as they are, as the handlers
// do for their own failures, and the confirmation that reads the field names it; so no
// RunError reaches the window or the script that made the change.
void RunHandler(const std::function<void()>& handler);

// Properties every control has.
class Control {
  public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool Visible() const { return visible_; }
    bool Enabled() const { return enabled_; }
    const std::string& ToolTip() const { return toolTip_; }

    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    void SetToolTip(std::string toolTip);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // Wiring by the owning form (at construction).
    void Attach(FormModel* owner) { owner_ = owner; }

  protected:
    void Changed();
    FormModel* owner_ = nullptr;

  private:
    bool visible_ = true;
    bool enabled_ = true;
    std::string toolTip_;
};

// The longest text (in characters) a user may give a field: far above any number, and small
// enough that every field at its longest still makes a session file that can be opened.
inline constexpr std::size_t kFieldTextLimit = 1024;

// A single-line text field. `heading` is the caption of the fixed label that stands by the
// field in the dialog (empty when the field has none); it never changes. `maxLength` is the
// longest text the user may give it: the window's field takes no more, and a longer value
// from a script, a session or Python is refused where it enters (NamedControl::Check); the
// program's own writes are not limited.
class TextBox : public Control {
  public:
    const std::string& Text() const { return text_; }
    // Writes the text; runs the change handler when the text differs from the old one.
    void SetText(std::string text);
    // A number the program writes (an import, fitted values, a field that follows others): the
    // text is its full value (NumberText, what the commands and sessions read), the field shows
    // its short form (FieldNumberText) until the text changes again.
    void SetNumber(double value);
    // What the field shows: the short form of a number the program wrote, else the text.
    const std::string& Shown() const { return shown_.empty() ? text_ : shown_; }
    // Not editable: the field shows its text but the user cannot type into it.
    bool Editable() const { return editable_; }
    void SetEditable(bool editable);

    void OnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

    // The number check's memory: the present text was found to be a number, so a check
    // before a run reads only the fields whose text changed since. A new text forgets it.
    bool KnownNumber() const { return knownNumber_; }
    void SetKnownNumber() const { knownNumber_ = true; }

    std::string heading;
    std::size_t maxLength = kFieldTextLimit;

  private:
    std::string text_;
    std::string shown_;  // empty unless SetNumber wrote the text
    mutable bool knownNumber_ = false;
    bool editable_ = true;
    std::function<void()> onChange_;
};

// A label whose caption the program may change; a change runs its handler (if bound).
class Label : public Control {
  public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    void OnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

  private:
    std::string caption_;
    std::function<void()> onChange_;
};

class CheckBox : public Control {
  public:
    bool Value() const { return value_; }
    // Ticks or clears the box; runs the click handler when the tick changes.
    void SetValue(bool value);
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

  private:
    bool value_ = false;
    std::string caption_;
    std::function<void()> onClick_;
};

// One option of a group; selection goes through OptionArray::Select.
class OptionButton : public Control {
  public:
    bool Value() const { return value_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

  private:
    template <typename T, int Lo, int Hi>
    friend class OptionArrayBase;
    template <int N>
    friend class OptionGroup;
    // Selects or clears the button, telling the owner when that changed it.
    void Mark(bool value) {
        if (value_ == value) return;
        value_ = value;
        Changed();
    }
    bool value_ = false;
    std::string caption_;
};

// A drop-down list with fixed items. ListIndex is 0-based into the items; -1 = no item
// selected, and then Text() is empty.
class ComboBox : public Control {
  public:
    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);
    int ListIndex() const { return listIndex_; }
    // Selects item `index` (-1 clears); runs the change handler when the selection changes.
    // An index beyond the items raises RunError("Invalid procedure call or argument").
    void SetListIndex(int index);
    std::string Text() const;
    void OnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

  private:
    std::vector<std::string> items_;
    int listIndex_ = -1;
    std::function<void()> onChange_;
};

class Frame : public Control {
  public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

  private:
    std::string caption_;
};

class CommandButton : public Control {
  public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

  private:
    std::string caption_;
};

// A control array addressed by the dialog's own index range Lo..Hi.
template <typename T, int Lo, int Hi>
class ControlArray {
  public:
    static constexpr int kLower = Lo;
    static constexpr int kUpper = Hi;

    T& operator()(int i) { return items_[Index(i)]; }
    const T& operator()(int i) const { return items_[Index(i)]; }

    void Attach(FormModel* owner) {
        for (T& item : items_) item.Attach(owner);
    }

  private:
    static std::size_t Index(int i) {
        if (i < Lo || i > Hi) throw RunError(failure::kSubscript);
        return static_cast<std::size_t>(i - Lo);
    }
    std::array<T, Hi - Lo + 1> items_{};
};

template <typename T, int Lo, int Hi>
class OptionArrayBase : public ControlArray<T, Lo, Hi> {
  public:
    // Selects option i and clears the others of the group, then runs the click handler.
    void Select(int i);
    // The index of the first selected option, 0 when none is selected.
    int Selected() const {
        for (int i = Lo; i <= Hi; ++i)
            if ((*this)(i).Value()) return i;
        return 0;
    }
    void OnClick(std::function<void(int)> handler) { onClick_ = std::move(handler); }

  private:
    std::function<void(int)> onClick_;
};

template <int Lo, int Hi>
using OptionArray = OptionArrayBase<OptionButton, Lo, Hi>;

// An option group of buttons 1..N that stand in control arrays of their own, one button of
// each array in every group: the frame Linestyle(c) of the Option dialog holds the buttons
// linestyle1(c) .. linestyle3(c). Reads and selects like an OptionArray without a handler.
template <int N>
class OptionGroup {
  public:
    static constexpr int kLower = 1;
    static constexpr int kUpper = N;

    void Bind(const std::array<OptionButton*, N>& buttons) { buttons_ = buttons; }
    OptionButton& operator()(int i) { return *buttons_[Index(i)]; }
    const OptionButton& operator()(int i) const { return *buttons_[Index(i)]; }
    // Selects option i and clears the others of the group.
    void Select(int i) {
        (*this)(i);  // range check before anything changes
        for (int j = 1; j <= N; ++j) (*this)(j).Mark(j == i);
    }
    // The index of the first selected option, 0 when none is selected.
    int Selected() const {
        for (int i = 1; i <= N; ++i)
            if ((*this)(i).Value()) return i;
        return 0;
    }

  private:
    static std::size_t Index(int i) {
        if (i < 1 || i > N) throw RunError(failure::kSubscript);
        return static_cast<std::size_t>(i - 1);
    }
    std::array<OptionButton*, N> buttons_{};
};

// The base of every form model: caption, visibility, the change counter and the listener.
// Forms are neither copied nor moved: their controls' handlers refer to them.
class FormModel {
  public:
    explicit FormModel(std::string caption) : caption_(std::move(caption)) {}
    FormModel(const FormModel&) = delete;
    FormModel& operator=(const FormModel&) = delete;
    virtual ~FormModel() = default;

    const std::string& Caption() const { return caption_; }
    bool Visible() const { return visible_; }

    // Shows the form modeless and runs its activation, as the window does when it comes up.
    void Show();
    void Hide();

    // Counts every change of the form or of one of its controls.
    std::uint64_t Version() const { return version_; }
    void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }
    void NotifyChanged();

  protected:
    // The form's activation routine (Form_Activate), run by Show.
    virtual void Activate() {}

  private:
    std::string caption_;
    bool visible_ = false;
    std::uint64_t version_ = 0;
    std::function<void()> listener_;
};

template <typename T, int Lo, int Hi>
void OptionArrayBase<T, Lo, Hi>::Select(int i) {
    (*this)(i);  // range check before anything changes
    for (int j = Lo; j <= Hi; ++j) (*this)(j).Mark(j == i);
    if (onClick_) RunHandler([this, i] { onClick_(i); });
}

}  // namespace quelm
