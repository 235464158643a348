// Session files (*.qss): the settings of the dialogs as readable, stable text.
//
//     Quelm session 1
//     # comment
//     [FormIns]
//     Estep = 0.005
//     optElectrode = 2
//     [FormExpr]
//     CheckFitted(7) = 1
//
// The first line names the format and its version. Sections are named after the forms and
// hold one "key = value" line per control. Blank lines and lines starting with '#' or ';' are
// ignored. A value is the rest of the line without its surrounding blanks; a value that must
// keep blanks at its ends, starts with a double quote or holds control characters is written in
// double quotes with the escapes \" \\ \n \r \t and \xHH. Lines end in LF (a CR before it is
// ignored on reading).
//
// This file knows only the syntax; what the keys mean belongs to the program state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelm {

inline constexpr const char* kSessionFilter = "session (*.qss)|*.qss|all|*.*";
inline constexpr const char* kSessionHeader = "Quelm session 1";

struct SessionEntry {
    std::string key;
    std::string value;
    int line = 0;  // 1-based line of the file; 0 for entries not read from a file
};

struct SessionSection {
    std::string name;
    int line = 0;
    std::vector<SessionEntry> entries;
};

struct SessionDocument {
    std::vector<SessionSection> sections;
    int lineCount = 0;  // lines read, so a message can point at the end of the file
};

// A fault in a file, with the line it was found on (0 when it concerns no single line).
struct SessionFault {
    int line = 0;
    std::string text;
};

// "line 12: <text>", or the text alone for line 0.
std::string DescribeFault(const SessionFault& fault);

// The whole file text of a document, header first.
std::string WriteSession(const SessionDocument& document);

// Reads a file text. Fails on a wrong or missing header line, an entry before the first
// section, a line that is neither a section, an entry nor a comment, an empty key, a bad
// quotation, and a section or key that appears twice.
struct SessionParse {
    std::optional<SessionDocument> document;
    SessionFault fault;  // when there is no document
};
SessionParse ParseSession(std::string_view text);

// Value quoting, shared by scripts: the text as written after "key = ".
std::string EncodeValue(std::string_view value);
// The text of a written value (surrounding blanks already removed or not). False with a
// description when a quotation is not closed, has text after it or holds a bad escape.
bool DecodeValue(std::string_view written, std::string& value, std::string& error);

// The text without blanks (space, tab) at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace quelm
