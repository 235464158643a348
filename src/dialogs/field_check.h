// The strict check of the dialogs' number fields: when a dialog's values are taken (its OK, a
// simulation, a fit) every number field must hold a whole number text, or the user is told
// which field is wrong and what was typed, and nothing is taken. Session files apply the same
// rule to their values.
//
// A typed "2,5" read leniently would silently be 2 and "warm" would be 0, so a plainly wrong
// curve would follow; the decimal comma of many locales is the usual cause and is named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/platform.h"

namespace quelm {

class TextBox;

// What is wrong with a number text, as the end of a sentence that starts with the field's
// name: `is not a number: "2,5" (a decimal comma? ...)`, `is empty`, `is too large a number:
// "1e309" (...)`. Empty when the whole text (blanks around it allowed) is a number.
std::string NumberTextFault(std::string_view text);

// The message of a field whose text fails: "Error: " + name + " " + NumberTextFault + ".".
// Empty when the text is a number.
std::string NumberFieldMessage(std::string_view name, std::string_view text);

// The name of a field in messages, "the " + tool tip + " " + heading ("the electrode area
// Area (cm ²)"), with the heading's trailing colon dropped; `heading` overrides the box's own
// (for fields whose label is a separate control or a column heading).
std::string FieldName(const TextBox& box);
std::string FieldName(const TextBox& box, std::string_view heading);

struct NumberField {
    const TextBox* box;
    std::string name;  // as FieldName makes it
};

// Checks the fields in order; the first one whose text is not a number is reported through
// `messages` and the result is false. True when every field holds a number.
bool CheckNumberFields(const std::vector<NumberField>& fields, MessageBox& messages);

// True when every box holds a number, reading only the boxes whose text changed since they
// last passed; says nothing. A dialog checks this first and names its fields (for
// CheckNumberFields and its message) only when it is false.
bool FieldsHoldNumbers(const std::vector<const TextBox*>& boxes);

}  // namespace quelm
