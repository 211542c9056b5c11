#include "programs/tarkon/dialogs/flash/AppBsdlCheck.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace dialogs {

namespace {

// The generator's major version this program reads ("Version 2.4").
constexpr int kGeneratorMajor = 2;

// One read of at most 127 characters, through its line end: a longer line
// takes more than one read; past the end a read gives an empty line.
std::string ReadPiece(std::istream& in)
{
    std::string piece;
    char c;
    while (piece.size() < 127 && in.get(c)) {
        piece += c;
        if (c == '\n')
            break;
    }
    return piece;
}

} // namespace

AppBsdlHeader ReadAppBsdlHeader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return AppBsdlHeader::Unreadable;
    std::string line;
    for (int n = 1; n <= 5; ++n) {
        line = ReadPiece(in);
        if (n == 3 && line.find("Application Specific BSDL File") == std::string::npos)
            return AppBsdlHeader::NotApplicationSpecific;
    }
    const std::size_t dot = line.find('.');
    if (dot != std::string::npos) {
        line.erase(dot);
        const std::string mark = "Created by qorAppBSDL Version";
        const std::size_t at = line.find(mark);
        if (at != std::string::npos)
            line = Trimmed(line.substr(at + mark.size()));
    }
    const int version = std::atoi(line.c_str());
    if (version < kGeneratorMajor)
        return AppBsdlHeader::Older;
    if (version > kGeneratorMajor)
        return AppBsdlHeader::Newer;
    return AppBsdlHeader::Current;
}

std::string IdcodeDigits(const std::string& bits)
{
    const std::size_t n = bits.size();
    const std::string padded = std::string((8 - n % 8) % 8, '0') + bits;
    std::string digits;
    for (std::size_t i = 0; i < padded.size(); i += 8) {
        unsigned byte = 0;
        for (std::size_t b = 0; b < 8; ++b)
            byte = byte << 1 | (padded[i + b] == '1' ? 1u : 0u);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        digits += (i == 0 && n % 8 >= 1 && n % 8 <= 4) ? std::string(1, hex[1]) : std::string(hex);
    }
    return digits;
}

int CheckAppBsdlFile(tarkon::ShellContext& context, const std::string& path, const DeviceInfo& device,
                     bool interactive)
{
    const auto say = [&](const std::string& text) {
        if (interactive)
            DisplayMessageBox(context, text + "\r\n");
        return -1;
    };
    switch (ReadAppBsdlHeader(path)) {
    case AppBsdlHeader::Unreadable: DisplayMessageBox(context, "Invalid BSDL File"); return -1;
    case AppBsdlHeader::NotApplicationSpecific:
        return say("No Application Specific I/O's found.\r\nPlease Generate the Application Specific BSDL file.");
    case AppBsdlHeader::Older:
        return say(
            "An old Application Specific BSDL file was selected.\r\nPlease regenerate the Application Specific BSDL "
            "file.");
    case AppBsdlHeader::Newer:
        return say("A newer Application Specific BSDL file was selected.\r\nPlease update your Tarkon System Software.");
    case AppBsdlHeader::Current: break;
    }
    const std::string idcode = GetBsdlAttribute(path, "IDCODE_REGISTER");
    if (idcode.empty() || idcode.find("not found") != std::string::npos)
        return 0;
    std::string fileText = IdcodeDigits(idcode);
    // More than 64 bits is no IDCODE; strtoull stops at its limit.
    const std::uint64_t fileId = std::strtoull(fileText.c_str(), nullptr, 16);
    const std::uint32_t id = device.GetjtagDeviceID(), mask = device.GetDeviceIDMask();
    std::uint32_t expected = 0;
    if (id != 0 && mask == 0) {
        expected = id;
    } else if (id != 0) {
        expected = id & mask;
        char text[16];
        std::snprintf(text, sizeof text, "%.8llX", static_cast<unsigned long long>(fileId & mask));
        fileText = text;
    }
    char expectedText[16];
    std::snprintf(expectedText, sizeof expectedText, "%.8X", expected);
    if (fileText == expectedText)
        return 0;
    if (interactive)
        DisplayMessageBox(context, std::string("The BSDL file is not valid for selected device.\r\nDevice ID "
                                               "Expected:0x") +
                                       expectedText + " in File:0x" + fileText + "\r\n");
    return -1;
}

} // namespace dialogs
