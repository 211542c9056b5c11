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
        {"<Family>SimFuse</Family>", "<Family>SimFuseX</Family>"},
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

// The flash-array part of FlashChainText, `count` times in a sequential
// chain: every device works on flash, so the chain takes the compact road.
inline std::string FlashPartsChainText(int count)
{
    std::string text = FlashChainText("SEQUENTIAL");
    const std::size_t first = text.find("<Device>");
    const std::size_t second = text.find("<Device>", first + 1);
    const std::string part = text.substr(second, text.find("</Device>", second) + 9 - second);
    const std::size_t last = text.rfind("</Device>") + 9;
    std::string devices;
    for (int i = 1; i <= count; ++i) {
        std::string d = part;
        d.replace(d.find("<Pos>2</Pos>"), 12, "<Pos>" + std::to_string(i) + "</Pos>");
        d.replace(d.find("<Ref>F2</Ref>"), 13, "<Ref>X" + std::to_string(i) + "</Ref>");
        devices += d + "\n";
    }
    text.replace(first, last - first, devices);
    return text;
}

} // namespace tketest
