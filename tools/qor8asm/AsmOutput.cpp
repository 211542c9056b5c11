#include "tools/qor8asm/AsmOutput.h"

namespace pelto8 {

namespace {

std::string ListingLine(const Assembler& a, const CodeRecord& r)
{
    std::string line = Format("0x%04X\t", static_cast<unsigned>(r.address));
    if (r.kind == CodeRecord::kLabelMark)
        return line + Format("\t%s:\n", a.symbols[static_cast<std::size_t>(r.defined)].name.c_str());
    line += Format("0x%05X\t", r.word) + Bits18(r.word);
    if (r.kind == CodeRecord::kData)
        return line + Format("\t.data\t%d\n", static_cast<int>(r.word));
    line += Format("\t%s\t", r.row->mnemonic);
    for (int i = 0; i < r.row->count; ++i) {
        if (i > 0)
            line += ",";
        switch (r.row->kinds[i]) {
        case kRd: line += Format("R%02d", r.rd); break;
        case kRb: line += Format("R%02d", r.rb); break;
        case kLabel: line += a.symbols[static_cast<std::size_t>(r.target)].name; break;
        case kImm8: line += Format("0x%02X", static_cast<unsigned>(r.imm8) & 0xFF); break;
        default: line += Format("#%d", r.addr5); break;
        }
    }
    return line + "\n";
}

std::string Block(const char* opening, const std::vector<std::string>& groups, const char* before,
                  const char* after)
{
    std::string text = std::string("`") + opening + "\n";
    for (std::size_t k = 0; k < groups.size(); ++k)
        text += Format(before, static_cast<unsigned>(k)) + groups[k] + after;
    return text + "`endif\n";
}

std::string output_verilog(const std::vector<std::string>& groups)
{
    return Block("ifdef INIT_DEFPARAM", groups, "\tdefparam prom_0_0_0.INITVAL_%02X = 320'h", ";\n") +
           Block("ifdef INIT_SYNTHESIS", groups, "\t/* synthesis INITVAL_%02X=\"0x", "\" */\n") +
           Block("ifdef INIT_EXEMPLAR", groups, "\t// exemplar attribute prom_0_0_0 INITVAL_%02X ", "\n");
}

std::string output_vhdl(const std::vector<std::string>& groups)
{
    std::string text = "library ieee;\nuse ieee.std_logic_1164;\npackage prominitpackage is\n";
    for (std::size_t k = 0; k < groups.size(); ++k)
        text += Format("\tconstant INITVAL_%02X_str : string := \"0x", static_cast<unsigned>(k)) + groups[k] + "\";\n";
    return text + "end prominitpackage;\n";
}

} // namespace

std::string ListingText(const std::vector<std::string>& args, const Assembler& assembler)
{
    std::string text;
    for (const std::string& arg : args)
        text += arg + " ";
    text += Format("\nBrenvok Pelto-8 Assember: %s\n\n", kRevision);
    text += "Loc\tOpcode\tOpcode\t\nCounter\t(Hex)\t(Bin)\n";
    for (const CodeRecord& r : assembler.code)
        text += ListingLine(assembler, r);
    return text;
}

std::vector<std::string> InitGroups(const std::vector<std::uint32_t>& image)
{
    std::vector<std::string> groups;
    for (std::size_t k = 0; k + 16 <= image.size(); k += 16) {
        std::string digits;
        for (std::size_t i = 16; i-- > 0;)
            digits += Format("%05X", image[k + i]);
        groups.push_back(std::move(digits));
    }
    return groups;
}

bool ImageText(int omode, const std::vector<std::uint32_t>& image, std::string& text, std::string& error)
{
    text.clear();
    if (omode == kVerilog || omode == kVhdl) {
        if (image.size() % 16 != 0) {
            error = Format("prom size must be multiple of 16. %d", static_cast<int>(image.size()) - 1);
            return false;
        }
        text = omode == kVerilog ? output_verilog(InitGroups(image)) : output_vhdl(InitGroups(image));
        return true;
    }
    text.reserve(image.size() * (omode == kBinary ? 19 : 6));
    for (const std::uint32_t word : image) {
        if (omode == kBinary)
            text += Bits18(word) + "\n";
        else
            text += Format(omode == kHex8 ? "%02X\n" : "%05X\n", word);
    }
    return true;
}

bool RewriteEdif(std::string_view netlist, const std::vector<std::string>& groups, std::string& out,
                 std::string& error)
{
    static constexpr std::string_view kProperty = "property INITVAL_";
    out.clear();
    std::size_t at = 0;
    const auto nextLine = [&](std::string_view& line) {
        if (at >= netlist.size())
            return false;
        std::size_t end = netlist.find('\n', at);
        end = end == std::string_view::npos ? netlist.size() : end + 1;
        line = netlist.substr(at, end - at);
        at = end;
        return true;
    };
    std::string_view line;
    bool found = false;
    while (nextLine(line)) {
        if (line.find(kProperty) != std::string_view::npos) {
            found = true;
            break;
        }
        out += line;
    }
    if (!found) {
        error = "input edif file holds no \"property INITVAL_\" line";
        return false;
    }
    for (std::size_t k = 0; k < groups.size(); ++k)
        out += Format("\t(property INITVAL_%02X (string \"0x", static_cast<unsigned>(k)) + groups[k] + "\"))\n";
    bool skipping = true;
    while (nextLine(line)) {
        if (skipping && line.find(kProperty) != std::string_view::npos)
            continue;
        skipping = false;
        out += line;
    }
    return true;
}

} // namespace pelto8
