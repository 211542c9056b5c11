#pragma once

#include <string>
#include <vector>

#include "programs/tarkon/svf/GenerateSVF.h"

// The "Generate SVF File" dialog without its window: the engine with the
// form's controls as members and the handlers of its buttons, radios and
// edits. The window mirrors its controls into the members, calls a handler
// and shows the members again. Generate builds into a file beside the
// output, which replaces it only when the build succeeded.
class CGenerateSVFModel : public CGenerateSVFDlg {
public:
    enum Radio : int { kSingleDevice = 258, kSequentialChain = 259, kTurboChain = 260 };

    explicit CGenerateSVFModel(tarkon::ShellContext& context);
    ~CGenerateSVFModel() override;

    // The size list's entries, in order ("8 KBits" to "256 KBits").
    static const std::vector<std::string>& MaxDataSizes();

    // Opening: turbo chain selected, the source file loaded when named.
    // False when it was refused (its message shown).
    bool OnInitDialog();
    void OnSingleDevice();
    void OnSequentialChain();
    void OnTurboChain();
    // The edits, on every change of their text.
    void OnUpdateSvfFile(const std::string& text);
    void OnUpdateDataFile(const std::string& text);
    void OnUpdateDeviceNumber(int number);
    void OnUpdateXcfFile(const std::string& text);
    // The data file's Browse: the dialog's filter and title for the device
    // at the number's position, then what was chosen.
    struct BrowseRequest {
        std::string filter;
        std::string defaultExtension;
        std::string title;
    };
    BrowseRequest DataFileBrowse(int number);
    void OnDataFileChosen(const std::string& path);
    void OnXcfFileChosen(const std::string& path);
    void OnSvfFileChosen(const std::string& path);
    // The boxes (each click turns its box over).
    void OnRevD();
    void OnRevCRuntest();
    void OnSkipVerify();
    void OnWriteReset();
    void OnNoComments();
    void OnSetMaxDataSize();
    // Generate: 0 or more when a file was written, negative otherwise.
    int OnOK();
    // Debug: the SVF stepper on the SVF file, the cable freed for it. 0
    // when it started; -1 after the message when it is missing or failed.
    int OnDebug();
    // Close and the window's close: the engine's clean-up.
    void OnClose();
    // The name proposed for the output from the source or data file.
    void SuggestSvfFileName();

    bool IsRevDBoxChecked() const override { return m_boxRevD; }

    // The form.
    int m_nRadio = kTurboChain;
    bool m_bSequentialEnabled = true;
    bool m_bTurboEnabled = true;
    bool m_bXcfEnabled = true;        // edit 263 and its Browse
    bool m_bDeviceEnabled = false;    // edit 272
    bool m_bDataFileEnabled = false;  // edit 275
    bool m_bDataBrowseEnabled = false;
    bool m_bDebugEnabled = false;
    bool m_boxRevD = false;
    bool m_boxRevCRuntest = false;
    bool m_boxSkipVerify = false;
    bool m_boxWriteReset = false;
    bool m_boxNoComments = false;
    bool m_boxSetMaxDataSize = false;
    bool m_bRevBoxesEnabled = true; // boxes 354 and 385
    std::string m_strMaxDataSizeText = "8 KBits";

private:
    bool LoadSourceFile(const std::string& path, bool browse, bool radioStep);
    void ShowDevice(XcfChainDev* device);
    int Build(const std::string& path);
    int CheckOutput(const std::string& path, const char* emptyText);
    bool StepperPresent() const;
};
