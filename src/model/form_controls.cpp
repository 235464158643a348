/*
 * Carries out property changes on dialog controls and reports them to the owning form. A setter
 * compares the new value with the stored one where it can, stores it, calls Changed, and then runs
 * the handler if the control has one. The listener therefore hears of a change before the fields
 * that depend on it are rewritten. A handler may call further setters, so one edit can run through
 * a chain of fields, which ends where a value stays the same.
 */
#include "model/form_controls.h"

#include "model/number_text.h"

namespace quelm {

void RunHandler(const std::function<void()>& handler) {
    try {
        // Fields written before the throw keep their new values. A failure in a nested handler is
        // caught at its own level, so the outer handler carries on.
        handler();
    } catch (const RunError&) {
        // the dependent fields keep their text (see the header)
    }
}

// Until Attach has set an owner, the property still changes but no form counts it.
void Control::Changed() {
    if (owner_) owner_->NotifyChanged();
}

void Control::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Changed();
}

void Control::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Changed();
}

void Control::SetToolTip(std::string toolTip) {
    if (toolTip_ == toolTip) return;
    toolTip_ = std::move(toolTip);
    Changed();
}

void TextBox::SetText(std::string text) {
    if (text_ == text) return;
    // Without this, Shown() would go on returning the short form of the previous number.
    shown_.clear();
    text_ = std::move(text);
    knownNumber_ = false;
    Changed();
    if (onChange_) RunHandler(onChange_);
}

void TextBox::SetNumber(double value) {
    std::string text = NumberText(value);
    std::string shown = FieldNumberText(value);
    if (shown == text) shown.clear();
    // The same full text can still need a new short form, for instance after the digits were typed
    // by hand. Only the display changes then, so the handler does not run.
    if (text_ == text) {
        if (shown_ != shown) {
            shown_ = std::move(shown);
            Changed();
        }
        return;
    }
    text_ = std::move(text);
    shown_ = std::move(shown);
    knownNumber_ = false;
    Changed();
    if (onChange_) RunHandler(onChange_);
}

void TextBox::SetEditable(bool editable) {
    if (editable_ == editable) return;
    editable_ = editable;
    Changed();
}

void Label::SetCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    Changed();
    if (onChange_) RunHandler(onChange_);
}

void CheckBox::SetValue(bool value) {
    if (value_ == value) return;
    value_ = value;
    Changed();
    if (onClick_) RunHandler(onClick_);
}

void CheckBox::SetCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    Changed();
}

void OptionButton::SetCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    Changed();
}

void ComboBox::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The selection is kept by position, not by text: index 2 survives a new list of three items,
    // but becomes -1 with two.
    if (listIndex_ >= static_cast<int>(items_.size())) listIndex_ = -1;
    Changed();
}

void ComboBox::SetListIndex(int index) {
    // The cast to int matters: compared with an unsigned size, -1 would turn into a huge number
    // and be refused.
    if (index < -1 || index >= static_cast<int>(items_.size()))
        throw RunError(failure::kInvalidArgument);
    if (listIndex_ == index) return;
    listIndex_ = index;
    Changed();
    if (onChange_) RunHandler(onChange_);
}

std::string ComboBox::Text() const {
    if (listIndex_ < 0) return {};
    return items_[static_cast<std::size_t>(listIndex_)];
}

void Frame::SetCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    Changed();
}

void CommandButton::SetCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    Changed();
}

void FormModel::Show() {
    if (!visible_) {
        visible_ = true;
        NotifyChanged();
    }
    // Activation runs on every Show, even when the form is already visible.
    Activate();
}

void FormModel::Hide() {
    if (!visible_) return;
    visible_ = false;
    NotifyChanged();
}

void FormModel::NotifyChanged() {
    // Counted first, so a listener that reads Version() sees the new number.
    ++version_;
    if (listener_) listener_();
}

}  // namespace quelm
