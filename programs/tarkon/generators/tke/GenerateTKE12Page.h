#pragma once

// The TKE 12 page without its window: the form's state as members (the
// window layer mirrors its controls into them), the rules of its handlers,
// the chain check and the generation of TKE 12.1 files, by the converter
// svf2tke12 or, compact, straight from the SVF generation engine inside a
// checksum header. The command line drives it with g_bCommandLineMode set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "programs/tarkon/generators/tke/GenerateBasePage.h"

class XcfChainDev;
class XcfProject;

class CGenerateTKE12Page : public CGenerateBasePage {
public:
    explicit CGenerateTKE12Page(tarkon::ShellContext& context);

    // The page as its window opens: loads the source, sets the labels and
    // boxes, runs CheckChain (its message shown). False when the source
    // could not be loaded.
    bool OnInitDialog();
    void OnTurboClicked();
    void OnCompactClicked();
    void OnSourceTypeChanged(const std::string& type);

    bool GenerateFiles() override;
    bool CheckChain(std::string& message) override;

    // The converter and its words before the output: false (after "Error
    // running") when the converter is missing.
    bool BuildConverterCommand(const std::vector<std::string>& inputWords, std::string& program,
                               std::vector<std::string>& args);

    // CRC-16 (0xA001 reflected, start 0) of the bytes with their bit order
    // reversed.
    static std::uint16_t ComputeChecksum(const unsigned char* data, std::size_t count);
    // The compact file of the engine's TKE 12.1 bytes: 'e', the checksum
    // (high byte first) of what follows it, the bytes, and 0x7F.
    static std::vector<unsigned char> CompactFile(const std::vector<unsigned char>& tke);

    // The form. Boxes as the window shows them at start.
    bool m_bCompress = true;
    bool m_bTurbo = true;
    bool m_bVerifyUsercode = false;
    bool m_bComments = false;
    bool m_bCompact = false;
    bool m_bIncludeHeader = true;
    bool m_bFixedPulseWidth = false;
    bool m_bCompactShown = false;
    bool m_bFixedPulseShown = false;
    bool m_bVerifyEnabled = true;
    bool m_bTurboEnabled = true;
    std::string m_strModeLabel;       // 765
    std::string m_strSequentialLabel; // 766
    std::string m_strSourceEdit;      // 1055
    std::string m_strOutputEdit;      // 901 (the command line's output file)
    std::string m_strMaxMemoryText = "64 KBytes";

    int m_nTkeMode = 0;
    int m_nMaxMemory = 64;
    std::string m_strLastFile;
    int m_nFileCount = 1;

private:
    bool CommandLine() const;
    bool SvfRoad();
    bool ChainRoad();
    bool ScanDevices(bool& algorithm, bool& passThrough, bool& skipVerify, bool& forceTurbo);
    void TurboRestrictions(XcfChainDev* device);
    // The algorithm devices' file for output, in the scratch folder; empty
    // after the failure's message.
    std::string AlgorithmFile(const std::string& output, bool skipVerify, bool forceTurbo,
                              const std::string& chainFile);
    std::string CompactFile(const std::string& output, const std::string& chainFile);
    std::string ConvertApart(const std::vector<std::string>& inputWords, const std::string& output);
    // Puts a generation's files in place together and tells how it went.
    bool Place(const std::vector<tarkon::tke::ConvertedFile>& files);
    bool Convert(const std::vector<std::string>& inputWords, const std::string& output);
    void Report(const std::string& text, bool box);
};

namespace tarkon::tke {

// The row memory entries of the page, in list order.
const std::vector<std::string>& RowMemoryEntries();
// The compact header's creation text.
std::string CompactHeaderText();
// The verify pass's operation for an access mode.
const char* VerifyUsercodeOperation(const std::string& accessMode);

// The command line's test before a compact TKE 12 file: 0, or -18 after
// its message (a chain without a flash or security operation or power
// manager outside its flash programmers, or one with a slave-SPI or I2C
// device).
int CheckCompactChain(ShellContext& context, XcfProject& project);

} // namespace tarkon::tke
