#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarkon {
struct ShellContext;
}

// The SVF builder of the scan-path linker dialog: a template of the
// database folder with its select word and end state filled in, written to
// the file that is then played. The template names them "{SELECT}" (eight
// hexadecimal digits) and "{ENDSTATE}" ("IDLE" or "RESET").
class CScanBridge {
public:
    // False when the template cannot be read or lacks a placeholder, when
    // the end state is neither text, or when the word selects a port the
    // model does not have.
    bool ScanBridgeBuilder(const std::string& templatePath, std::uint32_t portSelect, const std::string& endState,
                           const std::string& databaseDir, const std::string& outputPath, int portCount,
                           bool assetModel);
    // False when the prepared SVF cannot be written to the output path.
    bool Write();
    const std::string& Prepared() const { return m_text; }

private:
    std::string m_text;
    std::string m_output;
};

namespace dialogs {

// The bit of the port select word that connects MSPort1 to MSPort16 (port
// 1 to 16) on a model; -1 for a port the model lacks.
int PortSelectBit(int portCount, bool assetModel, int port);
// The window title of a model.
std::string LinkerTitle(int portCount, bool assetModel);
// The five models by menu command: 518, 944, 954, 1162, 1163.
struct LinkerModel {
    std::uint32_t command;
    int ports;
    bool asset;
};
const std::vector<LinkerModel>& LinkerModels();

// The rules of the "TAPLINK2 Configuration" dialog without its window: the
// ports ticked and shown, the end state, the select word and the two texts
// naming the ports, the three actions (an SVF built and played, or
// "reset_all.svf" played) and their lines in the status list.
class ScanLinkerModel {
public:
    // play: the SVF player on the cable; 0 when the file played.
    ScanLinkerModel(tarkon::ShellContext& context, int portCount, bool assetModel,
                    std::function<int(const std::string&)> play);

    int PortCount() const { return m_ports; }
    bool AssetModel() const { return m_asset; }
    std::string Title() const { return LinkerTitle(m_ports, m_asset); }

    bool PortShown(int port) const { return port >= 1 && port <= m_ports; }
    bool ticked[17] = {}; // MSPort1 to MSPort16 at 1 to 16
    std::vector<std::string> endStates;
    int endState = 0; // "RTI"
    const std::vector<std::string>& Status() const { return m_status; }
    // The line at the top of the status list: the last six show.
    int TopLine() const { return m_status.size() >= 7 ? static_cast<int>(m_status.size()) - 6 : 0; }

    void ResetPortControls();
    void ComputePortSelect();
    std::uint32_t PortSelectWord() const { return m_select; }
    const std::string& SelectedPortsText() const { return m_first; }
    const std::string& SecondPortsText() const { return m_second; }

    // The three buttons; each adds its lines to the status list.
    void Configure();
    void ResetSelectedPorts();
    void ResetAllPorts();

private:
    bool BuildPortSvf(bool configure, std::string& built);
    bool PlaySvf(const std::string& path);
    void Act(bool configure);

    tarkon::ShellContext& m_context;
    int m_ports;
    bool m_asset;
    std::function<int(const std::string&)> m_play;
    std::uint32_t m_select = 0;
    std::string m_first;
    std::string m_second;
    std::vector<std::string> m_status;
};

} // namespace dialogs
