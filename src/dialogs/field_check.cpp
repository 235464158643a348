#include "dialogs/field_check.h"

#include "model/form_controls.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Empty when `text` reads strictly; otherwise the RunError's description.
std::string StrictFailure(std::string_view text) {
    try {
        ReadNumberStrict(text);
        return {};
    } catch (const RunError& e) {
        return e.Description();
    }
}

}  // namespace

std::string NumberTextFault(std::string_view text) {
    std::string failure = StrictFailure(text);
    if (failure.empty()) return {};
    const std::string typed(text);
    if (Trim(text).empty()) return "is empty";
    if (failure == FailureText(failure::kOverflow))
        return "is too large a number: \"" + typed +
               "\" (the largest number the program holds is about 1.8E+308)";
    std::string fault = "is not a number: \"" + typed + "\"";
    // One comma where the decimal point belongs: the likely cause, named with the fix.
    if (typed.find(',') != std::string::npos && typed.find(',') == typed.rfind(',')) {
        std::string pointed = typed;
        pointed[pointed.find(',')] = '.';
        if (StrictFailure(pointed).empty())
            fault += " (a decimal comma is the likely cause: write " + std::string(Trim(pointed)) +
                     " with a point)";
    }
    return fault;
}

std::string NumberFieldMessage(std::string_view name, std::string_view text) {
    std::string fault = NumberTextFault(text);
    if (fault.empty()) return {};
    return "Error: " + std::string(name) + " " + fault + ".";
}

std::string FieldName(const TextBox& box, std::string_view heading) {
    heading = Trim(heading);
    if (!heading.empty() && heading.back() == ':') heading.remove_suffix(1);
    std::string name = "the " + box.ToolTip();
    if (!heading.empty()) name += " " + std::string(heading);
    return name;
}

std::string FieldName(const TextBox& box) {
    return FieldName(box, box.heading);
}

bool CheckNumberFields(const std::vector<NumberField>& fields, MessageBox& messages) {
    for (const NumberField& field : fields) {
        if (field.box->KnownNumber()) continue;
        std::string message = NumberFieldMessage(field.name, field.box->Text());
        if (!message.empty()) {
            messages.Show(message);
            return false;
        }
        field.box->SetKnownNumber();
    }
    return true;
}

bool FieldsHoldNumbers(const std::vector<const TextBox*>& boxes) {
    for (const TextBox* box : boxes) {
        if (box->KnownNumber()) continue;
        if (!StrictFailure(box->Text()).empty()) return false;
        box->SetKnownNumber();
    }
    return true;
}

}  // namespace quelm
