#pragma once

// The data file comparison without its window: the kinds of files told by
// name, the filters and proposals of the Browse buttons, the checks of OK
// and the compare it chooses, and the mask turned into an ISC file by
// Promwright.

#include <string>

namespace editor {

struct EditorContext;

// The dialog's four fields, as typed.
struct CompareFields {
    std::string first, second, mask, output;
};

// What the comparison asks of its window.
class CompareUi {
public:
    virtual ~CompareUi() = default;
    virtual void Message(const std::string& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
};

// Kinds by name, on the trimmed, lower-cased path.
bool IsJedecName(const std::string& path);
bool IsIscName(const std::string& path);
bool IsBinaryBitstreamName(const std::string& path);

// The report a first file proposes: its path with the extension of its name
// replaced by ".out".
std::string ProposedOutput(const std::string& first);
// The filter of the second file's box and whether the mask may be given;
// an empty filter opens no box.
std::string SecondFileFilter(const std::string& first, bool& maskEnabled);
std::string MaskFileFilter(const std::string& first);

// OK: every check in order, then the compare. True when a comparison ran
// (the dialog then ends and the report is opened), false when the dialog
// stays open.
bool RunCompare(const EditorContext& context, const CompareFields& fields, CompareUi& ui);

// Promwright turns a mask into an ISC file: 0, or -1 when it is missing,
// cannot start or fails.
int ConvertMaskToIsc(const std::string& programDirectory, const std::string& mask, const std::string& isc);

} // namespace editor
