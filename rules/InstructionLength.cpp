#include "rules/InstructionLength.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include "base/Blanks.h"
#include "base/JtagLengths.h"

namespace {

// The decimal number at the start of value; kIRLengthTooLong once it passes
// the longest instruction register, so that no count wraps.
int LeadingNumber(std::string_view value)
{
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        if (n > bkit::kMaxInstructionLength)
            return kIRLengthTooLong;
    }
    return n;
}

// The part of a line before its comment; SVF also knows "//" comments.
std::string_view Code(std::string_view line, char comment)
{
    std::size_t end = line.find(comment);
    if (comment == '!')
        end = std::min(end, line.find("//"));
    return line.substr(0, end);
}

int IRLength(const std::string& path, std::string_view keyword, char comment)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -8;
    bool seen = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view text = bkit::TrimSpace(line);
        if (text.empty())
            continue;
        const std::string_view code = Code(text, comment);
        if (!seen) {
            // A keyword inside a comment is no statement.
            const std::size_t at = code.find(keyword);
            if (at == std::string_view::npos)
                continue;
            const std::string_view value = bkit::TrimSpace(code.substr(at + keyword.size()));
            if (!value.empty())
                return LeadingNumber(value);
            seen = true;
            continue;
        }
        if (code.size() == text.size())
            return LeadingNumber(text);
    }
    return -1;
}

} // namespace

int ReadSVFInstructionLength(const std::string& path)
{
    return IRLength(path, "SIR", '!');
}

int ReadStaplInstructionLength(const std::string& path)
{
    return IRLength(path, "IRSCAN", '\'');
}
