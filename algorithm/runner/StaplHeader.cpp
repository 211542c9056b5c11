#include "algorithm/runner/StaplHeader.h"

#include <cstdio>

namespace staplheader {

namespace {

bool Blank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 33 || u > 126;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && Blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::tm Local(std::time_t when)
{
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
}

} // namespace

std::string CommentLines(std::string_view comment)
{
    std::string out;
    std::string_view rest = TrimBlanks(comment);
    if (rest.empty())
        return out;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view line = end == std::string_view::npos ? rest : rest.substr(0, end);
        out += "' ";
        out += TrimBlanks(line);
        out += '\n';
        rest = end == std::string_view::npos ? std::string_view{} : TrimBlanks(rest.substr(end));
    }
    out += '\n';
    return out;
}

std::string Banner(const std::string& fileName, std::time_t when)
{
    const std::tm local = Local(when);
    char date[64] = {};
    std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &local);
    return "' Brenvok\n' STAPL File Format (.stp) File.\n' User information:\n' File name: " + fileName +
           "\n' CREATION DATE: " + date;
}

std::string FileNotes(std::time_t when, const std::string& creator, const std::string& afterCreator)
{
    const std::tm local = Local(when);
    char date[64] = {};
    std::snprintf(date, sizeof date, "NOTE \"DATE\" \"%.4d/%.2d/%.2d\";\n", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return std::string(date) + "NOTE \"CREATOR\" \"" + creator + "\";\n" + afterCreator +
           "NOTE \"STAPL_VERSION\" \"JESD00-A\";\nNOTE \"ALG_VERSION\" \"1\";\nNOTE \"STACK_DEPTH\" \"2\";\n";
}

std::string DeviceNoteGroup(const DeviceNotes& device)
{
    std::string out = "NOTE \"MAX_FREQ\" \"25000000\"; '25MHz\nNOTE \"TARGET\" \"" + std::to_string(device.target) +
                      "\";\nNOTE \"DEVICE\" \"" + device.name + "\";\n";
    char id[32];
    std::snprintf(id, sizeof id, "%.8lX", device.idcode & 0xFFFFFFFFUL);
    const std::string idcode = std::string("NOTE \"IDCODE\" \"") + id + "\";\n";
    if (device.hasIdcode && device.idcodeFirst)
        out += idcode;
    if (!device.usercode.empty())
        out += "NOTE \"USERCODE\" \"" + device.usercode + "\";\n";
    // An empty NOTE value is no STAPL string a player takes.
    if (device.hasChecksum && !device.checksum.empty())
        out += "NOTE \"CHECKSUM\" \"" + device.checksum + "\";\n";
    if (device.hasIdcode && !device.idcodeFirst)
        out += idcode;
    out += '\n';
    return out;
}

std::string UsercodeNote(const std::string& text)
{
    if (text.find("0x") == std::string::npos || text.size() < 2)
        return {};
    return text.substr(2);
}

std::string ChecksumNote(std::string text)
{
    for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x"))
        text.erase(at, 2);
    return text;
}

} // namespace staplheader
