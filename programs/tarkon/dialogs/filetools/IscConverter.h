#pragma once

#include <memory>
#include <string>

#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"

class DeviceInfo;

namespace tarkon {
struct ShellContext;
}

// The ISC Data File Converter without its window: a device chosen from the
// database, its data file (JEDEC, bitstream, ASCII bitstream or mask) and
// the ISC data file it becomes. OK converts and keeps the form for the next
// file. Names stay as typed; their extensions count in any case.
class CISCDeviceInfoDlg {
public:
    explicit CISCDeviceInfoDlg(tarkon::ShellContext& context, dialogs::FileToolTexts texts = {});
    ~CISCDeviceInfoDlg();

    // Opening: the "Overwrite Usercode in ISC Data File with CRC" box from
    // the settings.
    void OnInitDialog();
    // What the small Select Device dialog gave after its OK: false after
    // the refusal (the form keeps what it had).
    bool OnSelected(const std::string& family, const std::string& device, const std::string& package,
                    const std::string& partNumber);
    // The data file Browse's filter and the choice.
    struct Browse {
        std::string filter, defaultExtension, title;
    };
    Browse DataFileBrowse() const;
    void OnDataFileChosen(const std::string& path);
    // OK: the checks, then the conversion. 0 or more when the ISC data file
    // was written.
    int OnOK();
    int OnView(const dialogs::ViewerStart& start = dialogs::DefaultViewerStart());

    // The form.
    std::string m_strDeviceName;
    std::string m_strEntityName;
    std::string m_strDataFile;
    std::string m_strIscFile;
    bool m_bOverwriteUsercode = false;
    bool m_bOverwriteEnabled = true;
    // What Select chose.
    std::string m_strFamily, m_strPackage, m_strPartNumber, m_strEntityList, m_strInterface;
    std::unique_ptr<DeviceInfo> m_pDevice;

    // The entity text of part numbers: blanks dropped, "-" and "/" as "_",
    // a "," and the character after it kept as they are.
    static std::string EntityText(const std::string& partNumbers);

private:
    tarkon::ShellContext& m_context;
    dialogs::FileToolTexts m_texts;
};

// The Jedec Files Comparison without its window: two JEDEC files compared
// fuse by fuse into a report the viewer opens.
class CJedecCompareDlg {
public:
    explicit CJedecCompareDlg(tarkon::ShellContext& context, dialogs::FileToolTexts texts = {});

    // The first file's Browse proposes the report beside it.
    void OnFirstFileChosen(const std::string& path);
    // Compare: 0 identical, 1 different, -1 after the refusal or failure.
    int OnOK();
    int OnView(const dialogs::ViewerStart& start = dialogs::DefaultViewerStart());

    std::string m_strFirstFile;
    std::string m_strSecondFile;
    std::string m_strOutputFile;
    bool m_bViewEnabled = false;

private:
    tarkon::ShellContext& m_context;
    dialogs::FileToolTexts m_texts;
};
