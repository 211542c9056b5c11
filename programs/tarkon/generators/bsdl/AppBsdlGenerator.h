#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarkon {
struct ShellContext;
}

namespace appbsdl {

// Turns a part-order name into its speed-free form with the package's
// part-number letters: AB1234-75TQFP100C gives AB1234-XXT100C.
std::string NormalizePartName(const std::string& name);
// The text with the first occurrence of pattern replaced; none when the
// pattern does not occur.
std::optional<std::string> ReplaceSubString(const std::string& text, const std::string& pattern,
                                            const std::string& replacement);
// The local date as month/day/two-digit year.
std::string BoxDate();

// One application pin of the design: package pin, signal (a BSDL name made
// from the design's), the BSDL port the generic file maps the pin to, and
// its cell type ("INPUT", "OUTPUT3", "BIDIR").
struct AppPinRecord {
    std::string pin, signal, port, cellType;
};
struct LvdsRecord {
    std::string pin, pairName, polarity;
};
struct VrefRecord {
    std::string pin, signal, port;
};
struct PinMapRecord {
    std::string pin, port;
};
struct DiffPairRecord {
    std::string pairName, posPin, posSignal, posPort, negPin, negSignal, negPort;
};

// The "Application Specific BSDL File Generator" without its window: the
// three paths and the option, the checks of the data file's device against
// the database and the BSDL file, and the readers and the writer that turn
// the generic BSDL file into one describing the design's pins. The window
// shows the edits and forwards the user's actions; every message goes to the
// shell's sinks.
class AppBsdlGenerator {
public:
    explicit AppBsdlGenerator(tarkon::ShellContext& context);

    // The three edits as the window shows them, and what is enabled.
    std::string dataEdit, bsdlEdit, outputEdit;
    bool generateEnabled = false;
    bool viewEnabled = false;
    bool outputEnabled = false;
    bool bsdlEnabled = true;

    // The members the edits exchange with, and the dialog's state.
    std::string m_strDataFile, m_strDataTitle, m_strDataType;
    std::string m_strBsdlFile, m_strBsdlBase, m_strBsdlExt, m_strBsdlEntity, m_strBsdlPartName;
    std::string m_strOutputChoice, m_strOutputFile;
    bool m_bConvertBidir = false;
    std::string m_strDataDeviceName, m_strDataDeviceLine, m_strDataDeviceCode, m_strMatchedPartName;

    // The dialog's start: a data file a caller gave is checked.
    void Init();
    void PushMembers();
    void BrowsedDataFile(const std::string& path);
    // The data-file edit's text once the user has finished with it.
    void DataFileEdited(const std::string& text);
    // A path typed into the data-file or BSDL edit, once the user has
    // finished with it: taken as a browsed file is, Generate and the output
    // name included.
    void DataFileTyped(const std::string& text);
    void BsdlFileTyped(const std::string& text);
    void BrowsedBsdlFile(const std::string& path);
    void BrowsedOutputFile(const std::string& path);
    void UpdateGenerateButton();
    void BuildOutputFileName();
    // Generate: true when the file was written and passed the check.
    bool Generate();
    // View: the output file in the text editor.
    void View();
    // Close: the output choice the caller reads.
    void Close();

    bool CheckDataFile(std::string path);
    bool CheckDeviceMatch();
    bool ReadDataFile();
    bool ReadBsdlFile();
    bool WriteAppSpecificBsdl();

    // Opens a file in the user's text editor; false when none starts.
    std::function<bool(const std::string&)> openEditor;

    // The tables of the last run.
    std::vector<AppPinRecord> m_aPins;
    std::vector<LvdsRecord> m_aLvds;
    std::vector<VrefRecord> m_aVref;
    std::vector<std::string> m_aNotes;
    std::vector<PinMapRecord> m_aPinMap;
    std::vector<DiffPairRecord> m_aPairs;
    bool m_bHasPortGrouping = false;

private:
    void Box(const std::string& text);
    void AddPin(const std::string& signal, const std::string& pin, const std::string& direction, bool& ok);
    const AppPinRecord* PinOfPort(const std::string& port) const;
    const AppPinRecord* PinOfPin(const std::string& pin) const;

    tarkon::ShellContext& m_context;
};

} // namespace appbsdl
