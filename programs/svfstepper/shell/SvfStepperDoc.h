#pragma once

// One SVF or TKE file open in SvfStepper. An SVF file is the editor's text
// buffer, read and written by the buffer itself. A TKE file is never edited
// as such: its SVF text is made in memory. Save keeps the bytes of what was
// not edited and has svf2tke10 turn the edited lines into records (through
// files in the process's private folder); a text that did not come from a
// TKE file of the newer versions is converted whole.

#include <functional>
#include <memory>
#include <string>

#include "stepper/DocumentHold.h"
#include "widgets/models/TextBuffer.h"

namespace svfstepper {

struct TkeOriginal;

// The buffer of a document: its modified flag goes to the document.
class CDocTextBuffer : public widgets::CTextBuffer {
public:
    CDocTextBuffer();
    std::function<void(bool modified)> modifiedChanged;
    void OnModifiedChanged(bool modified) override;
};

// Where svf2tke10 lies below the program directory.
inline constexpr const char* kSvf2Tke10 = "/TarkonEmbedded/Version10/svf2tke10";

class CSvfStepperDoc {
public:
    explicit CSvfStepperDoc(std::string programDirectory = {});

    CDocTextBuffer& Buffer() { return m_textBuffer; }
    // A new document: one empty line, CR LF line ends; titled by its number.
    bool OnNewDocument(int number);
    // False, with the reason, when the file cannot be read (or a TKE file
    // not turned into SVF): the document stays as it was. `progress`, where
    // given, hears the bytes read of the file's size; its false stops the
    // opening. A document no window shows yet may be opened off the
    // window's thread.
    bool OnOpenDocument(const std::string& path, std::string& error,
                        const std::function<bool(std::size_t read, std::size_t size)>& progress = {});
    // False, with the reason, when the file cannot be written (or the
    // converter fails): the old file stays and the text stays modified.
    // Blocks while the converter runs: windows call it off their own thread.
    // The document takes the path as its name.
    bool OnSaveDocument(const std::string& path, std::string& error);
    // A TKE document's save to the target the user chose: TKE records for a
    // TKE target, the SVF text for any other. The document keeps its name.
    bool SaveTkeDocument(const std::string& target, std::string& error);
    // Why a save as path would be refused (another window's document, a
    // settings file, a log ...); empty when it may be written.
    std::string RefusalFor(const std::string& path) const { return m_hold.RefusalFor(path); }

    const std::string& GetPathName() const { return m_path; }
    const std::string& GetTitle() const { return m_title; }
    bool IsModified() const { return m_textBuffer.IsModified(); }
    bool IsTke() const { return m_tke; }

    std::string ToggleReadOnly();
    bool IsReadOnly() const { return m_textBuffer.IsReadOnlyMode(); }

    // A path names a TKE file (by its extension, in any case).
    static bool IsTkePath(const std::string& path);

private:
    bool SaveTke(const std::string& path, std::string& error);
    // svf2tke10 on an SVF text: the TKE file it wrote.
    bool Convert(const std::string& svf, bool full, std::string& tke, std::string& error) const;
    void Named(const std::string& path);

    std::string m_programDirectory;
    CDocTextBuffer m_textBuffer;
    std::string m_path;
    std::string m_title;
    bool m_tke = false;
    // The TKE file as it was opened or last saved, and its text.
    std::shared_ptr<const TkeOriginal> m_original;
    // Edits saved as SVF text only: the text is no longer the original's,
    // whatever the modified mark says.
    bool m_editedSinceOriginal = false;
    stepper::DocumentHold m_hold; // the file, in use while it is open
};

} // namespace svfstepper
