#pragma once

// A chain with a FLASH operation for the simulated board "flash_chain3.json".

#include <string>
#include <vector>

#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace tketest {

// The turbo example cut to three devices, the second the flash-array part
// with a FLASH operation, their data file named by its full path.
inline std::string FlashChainText(const std::string& programMode)
{
    std::string text = shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/examples/turbo.xcf");
    std::vector<std::size_t> devices;
    for (std::size_t at = text.find("<Device>"); at != std::string::npos; at = text.find("<Device>", at + 1))
        devices.push_back(at);
    text.erase(devices[3], text.find("</Chain>") - devices[3]);
    const std::size_t second = devices[1];
    const std::size_t end = text.find("</Device>", second);
    std::string x2 = text.substr(second, end - second);
    const std::pair<std::string, std::string> edits[] = {
        {"<Family>SimFuse</Family>", "<Family>SimFlashArray</Family>"},
        {"<Name>sf256</Name>", "<Name>sx256</Name>"},
        {"<IDCode>0x3C7E2EFB</IDCode>", "<IDCode>0x3C7E4EFB</IDCode>"},
        {"<PON>SF256-SIM8</PON>", "<PON>SX256-SIM8</PON>"},
        {"<Operation>Erase,Program,Verify</Operation>", "<Operation>FLASH Erase,Program,Verify</Operation>"},
    };
    for (const auto& [from, to] : edits)
        x2.replace(x2.find(from), from.size(), to);
    text.replace(second, end - second, x2);
    const std::string file = "<File>u3.jed</File>";
    for (std::size_t at = text.find(file); at != std::string::npos; at = text.find(file, at + 1))
        text.replace(at, file.size(), "<File>" + std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed</File>");
    const std::string mode = "<Program>TURBO</Program>";
    text.replace(text.find(mode), mode.size(), "<Program>" + programMode + "</Program>");
    return text;
}

} // namespace tketest
