/*
 * Turns the ticked ports and end state of the linker dialog into a select word, fills that word
 * into an SVF template and hands the result to a player function. ScanLinkerModel holds the
 * choices and the status lines; Configure and ResetSelectedPorts share Act, which builds through
 * CScanBridge, plays, and then removes the temporary file. CScanBridge works in two steps,
 * ScanBridgeBuilder to prepare the text and then Write to store it. PortSelectBit is the one
 * mapping from port to bit, used both to form the word and to check it.
 */
#include "programs/tarkon/dialogs/diagnostics/ScanLinker.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/FileDoor.h"
#include "base/TextFormat.h"
#include "platform/system/PrivateTempFolder.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace {

constexpr const char* kSelectMark = "{SELECT}";
constexpr const char* kEndMark = "{ENDSTATE}";

bool ReplaceAll(std::string& text, const std::string& mark, const std::string& value)
{
    bool found = false;
    // The search resumes behind the inserted value, so a value that contained the mark could not
    // make the loop endless.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
        found = true;
    }
    return found;
}

} // namespace

bool CScanBridge::ScanBridgeBuilder(const std::string& templatePath, std::uint32_t portSelect,
                                    const std::string& endState, const std::string& databaseDir,
                                    const std::string& outputPath, int portCount, bool assetModel)
{
    (void)databaseDir;
    // Cleared before any check, so that after a failed build Write refuses instead of storing the
    // text of an earlier one.
    m_text.clear();
    if (endState != "IDLE" && endState != "RESET")
        return false;
    // Bits of ports the model does not have would connect nothing known.
    std::uint32_t allowed = 0;
    // On the four-port model the bits are 17, 19, 21 and 23, so allowed becomes 0x00AA0000 and a
    // word with any other bit is refused. A word of 0 passes.
    for (int port = 1; port <= 16; ++port)
        if (const int bit = dialogs::PortSelectBit(portCount, assetModel, port); bit >= 0)
            allowed |= 1u << bit;
    if (portSelect & ~allowed)
        return false;
    std::ifstream in(templatePath, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    std::string svf = text.str();
    if (!ReplaceAll(svf, kSelectMark, base::FormatText("%08X", portSelect)) || !ReplaceAll(svf, kEndMark, endState))
        return false;
    m_text = std::move(svf);
    m_output = outputPath;
    return true;
}

bool CScanBridge::Write()
{
    if (m_text.empty() || m_output.empty())
        return false;
    platform::AtomicFile out;
    if (!out.Open(m_output))
        return false;
    if (std::fwrite(m_text.data(), 1, m_text.size(), out.Stream()) != m_text.size()) {
        out.Discard();
        return false;
    }
    return out.Commit();
}

namespace dialogs {

int PortSelectBit(int portCount, bool assetModel, int port)
{
    // The bound of 16 keeps group within the four entries of bases even for a larger portCount.
    if (port < 1 || port > portCount || port > 16)
        return -1;
    // Each group of four ports has its bits 1, 3, 5, 7 above its base.
    const int group = (port - 1) / 4;
    const int offset = 2 * ((port - 1) % 4) + 1;
    static const int bases[] = {24, 16, 8, 0};
    int base = bases[group];
    // These models have their first two groups the other way round or lower. Port 6 has group 1
    // and offset 3: bit 19 on the plain eight-port model, bit 27 on the asset model.
    if (portCount == 4 || (portCount == 8 && assetModel))
        base = group == 0 ? 16 : 24;
    return base + offset;
}

std::string LinkerTitle(int portCount, bool assetModel)
{
    // Tested before assetModel because the four-port entry in LinkerModels is an asset model too
    // and would otherwise get the eight-port title.
    if (portCount == 4)
        return "TAPLINK2 4 Port";
    if (assetModel)
        return "TAPLINK2 8 Port Asset Model";
    return base::FormatText("TAPLINK2 %d Port JTAG/Corelis Model", portCount);
}

const std::vector<LinkerModel>& LinkerModels()
{
    static const std::vector<LinkerModel> models = {
        {518, 4, true}, {944, 8, true}, {954, 8, false}, {1162, 12, false}, {1163, 16, false}};
    return models;
}

ScanLinkerModel::ScanLinkerModel(tarkon::ShellContext& context, int portCount, bool assetModel,
                                 std::function<int(const std::string&)> play)
    : m_context(context), m_ports(portCount), m_asset(assetModel), m_play(std::move(play))
{
    ResetPortControls();
}

void ScanLinkerModel::ResetPortControls()
{
    // The order matters: BuildPortSvf takes index 0 as IDLE and any other as RESET. The select
    // word and port texts are not recomputed here.
    endStates = {"RTI", "TLR"};
    endState = 0;
    for (bool& t : ticked)
        t = false;
}

void ScanLinkerModel::ComputePortSelect()
{
    m_select = 0;
    m_first = "Selected Ports: ";
    m_second.clear();
    bool any = false;
    for (int port = 1; port <= m_ports; ++port) {
        if (!ticked[port])
            continue;
        any = true;
        // Needs m_ports of at most 16, which also bounds ticked; then the bit is never -1. Ports 1
        // and 9 on the twelve-port model give bits 25 and 9, so the word is 0x02000200.
        m_select |= 1u << PortSelectBit(m_ports, m_asset, port);
        if (port <= 8)
            m_first += base::FormatText(" Port%d", port);
        else
            m_second += base::FormatText(port == 9 ? "Port%d" : " Port%d", port);
    }
    if (!any)
        m_first += " None";
}

bool ScanLinkerModel::BuildPortSvf(bool configure, std::string& built)
{
    const std::string end = endState == 0 ? "IDLE" : "RESET";
    // Computed again for each build, so ticks changed since the last call are in the word and in
    // the texts that Act logs.
    ComputePortSelect();
    const std::string dir = m_context.g_strDatabaseDir;
    const std::string templatePath = dir + "/" + (configure ? "port_setup.svf" : "reset_port.svf");
    // The built file is this process's own, in its private folder, never
    // one another user could swap for another in the database folder.
    const std::string& temp = platform::PrivateTempFolder();
    built = temp.empty() ? std::string() : temp + "/ScanBridgeTemp.svf";
    CScanBridge bridge;
    // The empty path is tested first, so without a private folder nothing is built.
    if (built.empty() ||
        !bridge.ScanBridgeBuilder(templatePath, m_select, end, dir + "/", built, m_ports, m_asset)) {
        DisplayMessageBox(m_context, "Cannot perform TAPLINK2 programming.");
        return false;
    }
    if (!bridge.Write()) {
        DisplayMessageBox(m_context, "Cannot write to SVF Template.");
        return false;
    }
    return true;
}

bool ScanLinkerModel::PlaySvf(const std::string& path)
{
    m_status.push_back("SVF Interpreter started.");
    // A missing player counts as a failed run, not as a pass.
    const int r = m_play ? m_play(path) : -1;
    if (r != 0) {
        DisplayMessageBox(m_context, base::FormatText("%s File: %s\r\n", "Process Error.", path.c_str()));
        return false;
    }
    DisplayMessageBox(m_context, base::FormatText("%s\r\n", "Operation Done. No Errors."));
    return true;
}

void ScanLinkerModel::Act(bool configure)
{
    std::string built;
    // A failed build has already shown its message box and adds nothing to the status list.
    if (!BuildPortSvf(configure, built))
        return;
    m_status.push_back(m_first);
    m_status.push_back(m_second);
    m_status.push_back(configure ? "Configure TAPLINK2." : "Reset selected ports.");
    const bool passed = PlaySvf(built);
    // Removed whether the run passed or failed, but only after the player has returned, since it
    // reads this file.
    bkit::RemoveFile(built, bkit::WritePermit());
    m_status.push_back(configure ? (passed ? "Configure TAPLINK2 passed." : "Configure TAPLINK2 failed.")
                                 : (passed ? "Reset selected ports passed." : "Reset selected ports failed."));
    // The blank line closes the run. With the one from PlaySvf a run adds six lines, just as many
    // as TopLine keeps in view.
    m_status.push_back("");
}

void ScanLinkerModel::Configure()
{
    Act(true);
}

void ScanLinkerModel::ResetSelectedPorts()
{
    Act(false);
}

void ScanLinkerModel::ResetAllPorts()
{
    m_status.push_back("Reset all ports.");
    const std::string path = m_context.g_strDatabaseDir + "/reset_all.svf";
    bool passed = false;
    // The temporary stream only tests that the file opens and is closed again before the player
    // gets the path.
    if (!std::ifstream(path)) {
        DisplayMessageBox(m_context, "Cannot locate RESET_ALL.SVF file.\r\n");
    } else {
        passed = PlaySvf(path);
    }
    // The ticks are cleared only after a pass; a failure leaves the user's selection in place.
    if (passed)
        ResetPortControls();
    m_status.push_back(passed ? "Reset all ports passed." : "Reset all ports failed.");
    m_status.push_back("");
}

} // namespace dialogs
