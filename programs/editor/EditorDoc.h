#pragma once

// One data file open in qorEditor: its text buffer (the file itself, or
// the listing or hex dump made of it), the data file it stands for, and the
// rules of saving it back.

#include <functional>
#include <string>

#include "stepper/DocumentHold.h"
#include "widgets/models/TextBuffer.h"

namespace editor {

// The buffer of a document: its modified flag goes to the document.
class CDocBuffer : public widgets::CTextBuffer {
public:
    CDocBuffer();
    std::function<void(bool modified)> modifiedChanged;
    void OnModifiedChanged(bool modified) override;
};

// How a data file is written back, by its name.
enum class SaveKind {
    kRefused, // a binary bitstream (".bit", ".rbk", ".msk"): never written
    kBitText, // an ASCII bitstream (".rbt", ".rbka", ".mska") from its listing
    kText,    // anything else, as the text stands
};
SaveKind SaveKindOf(const std::string& path, bool plainText);
// A path names a binary bitstream (anywhere in it, case ignored).
bool HasBinaryName(const std::string& path);

class CTDoc {
public:
    CTDoc();

    CDocBuffer& Buffer() { return m_buffer; }
    const CDocBuffer& Buffer() const { return m_buffer; }
    // A new document: one empty line, CR LF line ends, titled "Output<n>".
    bool OnNewDocument(int number);
    // Loads shown (the data file itself, or its listing) for dataFile.
    // Error marks stay only on a comparison report; a hex dump is
    // read-only. False, with the reason, when the file cannot be read.
    bool OnOpenDocument(const std::string& shown, const std::string& dataFile, bool hexDump, bool plainText,
                        std::string& error);
    // The save rule on the data file: false with error when refused (error
    // empty: a binary name, refused without a word) or not written.
    bool Save(std::string& error);
    // Save As: the new name becomes the document's, except a binary name,
    // which is not written.
    bool SaveAs(const std::string& path, std::string& error);
    bool CanSave() const { return !HasBinaryName(m_path); }
    // Why Save As path would be refused (another window's document, a
    // settings file, a log ...); empty when it may be written.
    std::string RefusalFor(const std::string& path) const { return m_hold.RefusalFor(path); }

    const std::string& GetPathName() const { return m_path; }
    const std::string& GetTitle() const { return m_title; }
    bool IsModified() const { return m_buffer.IsModified(); }
    bool IsHexDump() const { return m_hexDump; }
    bool IsPlainText() const { return m_plainText; }
    // The file's extension (after its last '.', none when absent).
    std::string Extension() const;

private:
    bool WriteAs(const std::string& path, SaveKind kind, std::string& error);

    CDocBuffer m_buffer;
    std::string m_path; // the data file, as typed
    std::string m_title;
    bool m_hexDump = false;
    bool m_plainText = false;
    stepper::DocumentHold m_hold; // the data file, in use while it is open
};

} // namespace editor
