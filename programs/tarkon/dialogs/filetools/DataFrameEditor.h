#pragma once

#include <string>
#include <vector>

class DeviceInfo;

namespace tarkon {
struct ShellContext;
}

// One listed position of the Data Frame Editor: the list row it came from,
// the fuse-data frame, the bit of that frame's data (0 the most
// significant bit of its first byte) and the bit's value (-1 not read).
struct CFrameEditEntry {
    virtual ~CFrameEditEntry() = default;
    std::string m_strName;
    int m_nValue = -1;
    int m_nRow = 0;
    int m_nColumn = 0;
};

// The Data Frame Editor without its window: single bits of the fuse-data
// frames of a bitstream file (".rbt", ".bit", in any case) read, changed
// and written back, to the same file or another in either form, with the
// CRCs recalculated and a new header. A row must name a frame of the file,
// and Write takes only values that were read or chosen.
class CDataFrameEditorDlg {
public:
    explicit CDataFrameEditorDlg(tarkon::ShellContext& context);

    // A row of the position list as the user sees its three cells.
    struct Row {
        std::string row, column, value;
    };

    void OnInitDialog();
    // A new empty row in front of row `before` (-1: at the end).
    void OnInsert(int before);
    void OnDelete(const std::vector<int>& rows);
    // Browse's choice: false after the refusal.
    bool OnBrowse(const std::string& path);
    // Read and Write ("Write" and "Overwrite"): 0, or -1 after the message.
    int OnRead();
    int OnWrite();
    // "Save As...": the target, then Write.
    int OnSaveAs(const std::string& path);

    // The form.
    std::vector<Row> m_rows;
    std::vector<std::string> m_devices; // the device list
    std::string m_strDevice;            // its text
    std::string m_strDataFile;
    std::string m_strSaveFile;
    std::string m_strFileDevice;
    std::string m_strCaption = "Data Frame Editor";
    std::string m_strRowTitle = "Row";
    std::string m_strColumnTitle = "Column";
    std::vector<CFrameEditEntry> m_entries;

private:
    void CollectEntries();
    void ShowEntries();
    void IdentifyDevice();
    DeviceInfo* Device() const;
    bool Refuse(const std::string& text);

    tarkon::ShellContext& m_context;
};
