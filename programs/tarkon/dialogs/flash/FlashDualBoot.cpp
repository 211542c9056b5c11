// The dual boot PROM of the dual-image flash set-up: its two bitstreams and
// its generation by the suite's file writer.
#include <cstdio>
#include <filesystem>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"

namespace dialogs {

namespace {

std::string Hex6(const char* format, unsigned long long a, unsigned long long b)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

std::string FlashSettings::PromFormat(const std::string& output)
{
    if (Has(output, ".exo") || Has(output, ".EXO"))
        return "motorola";
    if (Has(output, ".xtek") || Has(output, ".XTEK"))
        return "xtek";
    return "intel";
}

std::string FlashSettings::ProposedPromName(const std::string& golden)
{
    const std::size_t dot = golden.rfind('.');
    return (dot == std::string::npos ? golden : golden.substr(0, dot)) + ".mcs";
}

std::vector<std::string> FlashSettings::WriterArguments(const std::string& golden, const std::string& primary,
                                                        const std::string& output, const std::string& format) const
{
    std::vector<std::string> args = {"-oft",      "-prom",       "-infile",      golden, "-device",
                                     m_strFPGAName, "-outfile",  output,         "-prom_size",
                                     std::to_string(m_nDeviceSize), "-format", format, "-dual",
                                     "-golden",   golden,        "-primary",     primary};
    if (m_bSecure)
        args.push_back("-protection");
    return args;
}

void FlashSettings::OnBrowseGolden()
{
    FileRequest request{"Open Data File", "Bitstream (*.bit;*.rbt)|*.bit;*.rbt||", "Data File"};
    const std::optional<std::string> path = m_requests.ChooseFile(request);
    if (!path)
        return;
    m_controls[kFsGolden].text = Trimmed(*path);
    Enable({kFsGenerate}, true);
    m_controls[kFsDataFile].text = ProposedPromName(m_controls[kFsGolden].text);
}

void FlashSettings::OnBrowsePrimary()
{
    FileRequest request{"Open Data File", "Bitstream (*.bit;*.rbt;*.jed)|*.bit;*.rbt;*.jed||", "Data File"};
    const std::optional<std::string> path = m_requests.ChooseFile(request);
    if (!path)
        return;
    m_controls[kFsPrimary].text = Trimmed(*path);
    Enable({kFsGenerate}, true);
}

void FlashSettings::OnGenerate()
{
    const std::string writer = m_context.g_strStartDir + "/promwright";
    if (!std::filesystem::exists(writer)) {
        const std::string text = "\r\nError loading \r\n" + writer + ".";
        Box(text);
        DisplayMessage(m_context, text);
        return;
    }
    m_strFlashName = Trimmed(m_controls[kFsName].text);
    const DeviceInfo* flash = Device(m_strFlashName);
    if (!flash) {
        Box("Please Select Flash Device.\r\n");
        return;
    }
    m_nDeviceSize = static_cast<int>(flash->GetFuseNumber());
    const std::uint64_t flashBytes = (std::uint64_t(m_nDeviceSize) * 1048576 + 7) / 8;
    const std::uint64_t nf = (flashBytes + 65535) / 65536;
    const DeviceInfo* fpga = Device(m_strFPGAName);
    if (!fpga) {
        Box("Please Select FPGA Device.\r\n");
        return;
    }
    const std::uint64_t bitstreamBytes = (std::uint64_t(fpga->GetFuseNumber()) + 7) / 8;
    const std::uint64_t nb = (bitstreamBytes + 65535) / 65536;
    if (IsRovip3Family(m_strFPGAFamily.c_str()))
        WriteLogMessage(m_context, Hex6("\r\nSPI Flash Bitstream Locations:\r\n  Sector 0x%.6llX: JUMP: 0x%.6llX\r\n",
                                        (nf - 1) * 65536, (nb + 1) * 65536));
    else
        WriteLogMessage(m_context, Hex6("\r\nSPI Flash Bitstream Locations:\r\n  Sector 0x%.6llX: JUMP: 0x%.6llX\r\n", 0,
                                        (nb + 1) * 65536));
    const std::string golden = Trimmed(m_controls[kFsGolden].text);
    if (golden.empty()) {
        Box("Please Enter The Golden Boot File.\r\n");
        return;
    }
    if (m_bSecure)
        WriteLogMessage(m_context, Hex6("  Protection Golden Sectors:  Start 0x%.6llX End 0x%.6llX\r\n",
                                        (nf / 2) * 65536, (nf / 2 + nb) * 65536));
    else
        WriteLogMessage(m_context, Hex6("  Golden Sectors:  Start 0x%.6llX End 0x%.6llX\r\n", (nb + 1) * 65536,
                                        2 * nb * 65536));
    const std::string primary = Trimmed(m_controls[kFsPrimary].text);
    if (primary.empty()) {
        Box("Please Enter The Primary Boot File.\r\n");
        return;
    }
    WriteLogMessage(m_context, Hex6("  Primary Sectors: Start 0x%.6llX End 0x%.6llX\r\n\r\n", 65536, nb * 65536));
    m_strDataFile = Trimmed(m_controls[kFsDataFile].text);
    if (m_strDataFile.empty()) {
        Box("Please Enter The Output Dual Boot File.\r\n");
        return;
    }
    if (tarkon::RefuseOutputOverInput(m_context, {m_strDataFile}, tarkon::GenerationInputs(golden, nullptr, {primary})))
        return;
    if (IsFileReadable(m_strDataFile.c_str()) &&
        !DisplayYesNoBox(m_context, m_strDataFile + "\r\nThe file already exists.\r\nOverwrite existing file?"))
        return;
    if (!IsFileWriteable(m_strDataFile.c_str())) {
        Box("Error Opening file to Write.\r\n" + m_strDataFile + ".");
        return;
    }
    const std::vector<std::string> args = WriterArguments(golden, primary, m_strDataFile, PromFormat(m_strDataFile));
    std::string line = writer;
    for (const std::string& a : args)
        line += " " + a;
    WriteLogMessage(m_context, line + "\r\n");
    const rules::ProcessResult result = m_requests.RunWriter(writer, args, m_context.g_strStartDir);
    if (!result.started)
        return;
    const std::string text = "Built Dual Boot SPI Flash PROM file " + m_strDataFile +
                             (result.Succeeded() ? " is successful.\r\n" : " is unsuccessful.\r\n");
    DisplayMessage(m_context, text);
    Box(text);
}

} // namespace dialogs
