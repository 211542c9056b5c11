#pragma once

#include "base/FileDoor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "widgets/BaseDialog.h"

namespace widgets {

class CHexEdit;
class WidgetHost;

// What tells one program's hex editor window from another's: its title,
// the file boxes' texts and the closing button.
struct HexEditorTexts {
    std::string title = "Hex Editor";
    std::string objectName = "HexEditorDialog";
    std::string openFilter = "ALL (*)";
    std::string saveTitle = "Save As";
    std::string saveFilter = "ALL (*)";
    std::string defaultSuffix;
    std::string closeText = "&Close";
    std::string closeName = "close";
    // A file named to Load that is not there is made empty (else refused).
    bool createMissing = false;
};

// A file edited byte by byte. Load reads a file, New starts an empty one
// ("noname" until Save names it), Save writes the bytes back (replacing the
// file whole); the closing button, Esc and the close box ask to save
// changed bytes, and close at once without them. Modeless; every use of
// the command opens another one.
class CHexEditorDlg : public CBaseDialog {
    Q_OBJECT
public:
    CHexEditorDlg(WidgetHost& host, HexEditorTexts texts, QWidget* parent = nullptr);

    void New();
    // False (said) when the file cannot be read: the editor stays as it was.
    bool Load(const std::string& path);
    // False (said) when it cannot be written, or no name was given.
    bool Save();
    // The closing button.
    void Exit();
    void reject() override; // Esc
    const std::string& FilePath() const { return m_path; }
    std::vector<std::uint8_t> Bytes() const;
    bool Modified() const { return Bytes() != m_saved; }
    CHexEdit& HexEdit() { return *m_hex; }
    const HexEditorTexts& Texts() const { return m_texts; }

    // The files the open and save boxes give (empty: cancelled); tests put
    // their own here.
    std::function<std::string()> chooseOpen;
    std::function<std::string()> chooseSave;

protected:
    void closeEvent(QCloseEvent* event) override; // the close box

private:
    void Show(const std::vector<std::uint8_t>& bytes);
    // False when the user wanted the changed bytes saved and they were not:
    // the window stays.
    bool MayClose();
    // Closes by `close` without asking again.
    template <class Close>
    void CloseAsked(Close close);

    WidgetHost& m_host;
    HexEditorTexts m_texts;
    CHexEdit* m_hex;
    std::string m_path;
    // The file shown, in use while it is: another window's save may not
    // replace it, this one's may.
    bkit::FileUse m_use;
    std::vector<std::uint8_t> m_saved; // the bytes as the file holds them
    short m_rows = 16;
    bool m_asked = false; // while a close that has asked goes on
};

} // namespace widgets
