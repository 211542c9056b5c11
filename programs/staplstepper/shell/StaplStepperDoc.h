#pragma once

#include <functional>
#include <string>

#include "stepper/DocumentHold.h"
#include "widgets/models/TextBuffer.h"

namespace staplstepper {

// The buffer of a document: its modified flag goes to the document.
class CDocTextBuffer : public widgets::CTextBuffer {
public:
    CDocTextBuffer();
    std::function<void(bool modified)> modifiedChanged;
    void OnModifiedChanged(bool modified) override;
};

// One STAPL file open in StaplStepper: its text buffer (read and written by
// the buffer itself) and its name. Every window on it shows the same
// buffer.
class CStaplStepperDoc {
public:
    CStaplStepperDoc();

    CDocTextBuffer& Buffer() { return m_textBuffer; }
    // A new document: one empty line, CR LF line ends; titled by its number.
    bool OnNewDocument(int number);
    // False, with the reason, when the file cannot be read.
    bool OnOpenDocument(const std::string& path, std::string& error);
    // False, with the reason, when the file cannot be written or is in use
    // otherwise (another window's document, a settings file, a log): the
    // old file stays and the text stays modified.
    bool OnSaveDocument(const std::string& path, std::string& error);
    // Why a save as path would be refused; empty when it may be written.
    std::string RefusalFor(const std::string& path) const { return m_hold.RefusalFor(path); }
    void DeleteContents() { m_textBuffer.Clear(); }

    const std::string& GetPathName() const { return m_path; }
    const std::string& GetTitle() const { return m_title; }
    bool IsModified() const { return m_textBuffer.IsModified(); }

    // Read Only: on says so (the text of the box); off says nothing.
    std::string ToggleReadOnly();
    bool IsReadOnly() const { return m_textBuffer.IsReadOnlyMode(); }

    // The entry of the action box chosen for this document (every window
    // on it shows the same); empty until one is chosen.
    std::string chosenAction;

private:
    CDocTextBuffer m_textBuffer;
    std::string m_path;
    std::string m_title;
    stepper::DocumentHold m_hold; // the file, in use while it is open
};

} // namespace staplstepper
