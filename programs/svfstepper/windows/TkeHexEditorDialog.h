#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "widgets/BaseDialog.h"

class QPushButton;

namespace widgets {
class CHexEdit;
class WidgetHost;
} // namespace widgets

namespace svfstepper {

// TKE Hex Editor: a file, normally a TKE file, edited byte by byte. Load
// reads a file, New starts an empty one ("noname" until Save names it),
// Save writes the bytes back (replacing the file whole), Exit asks to save
// changed bytes. Modeless; every use of the command opens another one.
class CTkeHexEditorDlg : public widgets::CBaseDialog {
    Q_OBJECT
public:
    explicit CTkeHexEditorDlg(widgets::WidgetHost& host, QWidget* parent = nullptr);

    void New();
    // False (said) when the file cannot be read: the editor stays as it was.
    bool Load(const std::string& path);
    // False (said) when it cannot be written, or no name was given.
    bool Save();
    void Exit();
    const std::string& FilePath() const { return m_path; }
    std::vector<std::uint8_t> Bytes() const;
    bool Modified() const { return Bytes() != m_saved; }
    widgets::CHexEdit& HexEdit() { return *m_hex; }

    // The files the open and save boxes give (empty: cancelled); tests put
    // their own here.
    std::function<std::string()> chooseOpen;
    std::function<std::string()> chooseSave;

private:
    void Show(const std::vector<std::uint8_t>& bytes);

    widgets::WidgetHost& m_host;
    widgets::CHexEdit* m_hex;
    std::string m_path;
    std::vector<std::uint8_t> m_saved; // the bytes as the file holds them
    short m_rows = 16;
};

} // namespace svfstepper
