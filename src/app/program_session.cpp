#include "app/program_session.h"

#include <map>
#include <set>
#include <vector>

#include "app/program_controls.h"
#include "app/program_state.h"
#include "files/bounded_read.h"
#include "files/safe_file.h"

namespace quelm {
namespace {

// Handlers write other controls (the drop time follows the step, the initial concentrations
// follow every concentration), so the values are written again until none differs. Each pass
// only repairs what a handler of the pass before rewrote; two or three passes settle.
constexpr int kMaxPasses = 8;

struct Assignment {
    const NamedControl* control;
    std::string value;
};

// The document's values in the order of the controls, after checking them.
std::optional<SessionFault> Resolve(const ProgramControls& controls,
                                    const SessionDocument& document,
                                    std::vector<Assignment>* assignments) {
    std::map<std::string, const SessionSection*> sections;
    for (const SessionSection& section : document.sections) {
        const FormControls* form = controls.FindForm(section.name);
        if (!form || !form->Stored()) {
            std::string known;
            for (const FormControls& f : controls.Forms())
                if (f.Stored()) known += (known.empty() ? "" : ", ") + ("[" + f.Form() + "]");
            return SessionFault{section.line, "unknown section [" + section.name +
                                                  "] (the sections are " + known + ")"};
        }
        sections[section.name] = &section;
    }
    for (const FormControls& form : controls.Forms()) {
        auto found = sections.find(form.Form());
        if (found == sections.end() && !form.Stored()) continue;  // nothing of it is kept
        if (found == sections.end())
            return SessionFault{document.lineCount,
                                "the file ends without the section [" + form.Form() + "]"};
        const SessionSection& section = *found->second;
        std::map<const NamedControl*, const SessionEntry*> values;
        for (const SessionEntry& entry : section.entries) {
            ProgramControls::Address address;
            const NamedControl* control = nullptr;
            if (ProgramControls::SplitAddress(form.Form() + "." + entry.key, address))
                control = form.Find(address.key);
            if (!control || !control->stored)
                return SessionFault{
                    entry.line, "unknown control \"" + entry.key + "\" in [" + form.Form() + "]"};
            if (values.count(control))
                return SessionFault{entry.line,
                                    control->Key() + " appears twice in [" + form.Form() + "]"};
            std::string wrong = control->Check(entry.value);
            if (!wrong.empty()) return SessionFault{entry.line, control->Key() + ": " + wrong};
            wrong = control->CheckNumber(entry.value);
            if (!wrong.empty()) return SessionFault{entry.line, control->Key() + " " + wrong};
            values[control] = &entry;
        }
        for (const NamedControl& control : form.Controls()) {
            if (!control.stored) continue;
            auto value = values.find(&control);
            if (value == values.end()) {
                if (!control.whenAbsent)
                    return SessionFault{section.line,
                                        "[" + form.Form() + "] has no line for " + control.Key()};
                if (assignments) assignments->push_back({&control, *control.whenAbsent});
                continue;
            }
            if (assignments) assignments->push_back({&control, value->second->value});
        }
    }
    return std::nullopt;
}

}  // namespace

SessionDocument CaptureSession(const ProgramControls& controls) {
    SessionDocument document;
    for (const FormControls& form : controls.Forms()) {
        if (!form.Stored()) continue;
        SessionSection section{form.Form(), 0, {}};
        for (const NamedControl& control : form.Controls())
            if (control.stored) section.entries.push_back({control.Key(), control.value(), 0});
        document.sections.push_back(std::move(section));
    }
    return document;
}

std::optional<SessionFault> CheckSession(const ProgramControls& controls,
                                         const SessionDocument& document) {
    return Resolve(controls, document, nullptr);
}

namespace {

void Apply(const std::vector<Assignment>& assignments) {
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool changed = false;
        for (const Assignment& a : assignments) {
            if (a.control->value() == a.value) continue;
            a.control->set(a.value);
            changed = true;
        }
        if (!changed) break;
    }
}

}  // namespace

std::optional<SessionFault> RestoreSession(ProgramState& state, const SessionDocument& document) {
    return RestoreSession(state, ProgramControls(state), document);
}

std::optional<SessionFault> RestoreSession(ProgramState& state, const ProgramControls& controls,
                                           const SessionDocument& document) {
    std::vector<Assignment> assignments;
    if (auto fault = Resolve(controls, document, &assignments)) return fault;
    // Every value was checked; should writing one still fail, the controls go back to what
    // they held, so a restore is whole or nothing.
    std::vector<Assignment> before;
    Resolve(controls, CaptureSession(controls), &before);
    const ParameterSet params = state.params;
    try {
        Apply(assignments);
        // As if every dialog had been confirmed: the parameter set and the plot settings follow.
        state.TransferParameters();
        state.formOption.ApplyOptions();
    } catch (const RunError& error) {
        try {
            Apply(before);
        } catch (const RunError&) {
            // what could be put back is back
        }
        state.params = params;
        return SessionFault{0, "the values cannot be applied (" + error.Description() + ")"};
    }
    return std::nullopt;
}

std::string SessionText(ProgramState& state) {
    return WriteSession(CaptureSession(ProgramControls(state)));
}

bool SaveSessionFile(ProgramState& state, const std::string& path, std::string* reason) {
    const std::string text = SessionText(state);
    // Never a file that Open Session refuses (the fields' limits keep a session far below it;
    // the labels the program writes are not limited).
    const ReadLimits limits = SessionFileLimits();
    if (text.size() > limits.maxBytes) {
        if (reason)
            *reason = "the session would hold " + std::to_string(text.size()) +
                      " bytes, more than a session file may (" + limits.sizeText + ")";
        return false;
    }
    return ReplaceFileContent(path, text, reason);
}

std::optional<SessionFault> OpenSessionFile(ProgramState& state, const std::string& path) {
    std::string text;
    try {
        text = ReadFileBounded(path, SessionFileLimits());
    } catch (const FileReadError& e) {
        return SessionFault{0, "the file cannot be read: " + e.Reason()};
    }
    SessionParse parsed = ParseSession(text);
    if (!parsed.document) return parsed.fault;
    return RestoreSession(state, *parsed.document);
}

}  // namespace quelm
