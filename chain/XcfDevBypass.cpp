#include "chain/XcfDevBypass.h"

#include <algorithm>
#include <string>

XcfDevBypass::XcfDevBypass()
{
    m_instr.SetString("");
    m_bypassVal.SetString("");
}

XcfDevBypass::~XcfDevBypass() = default;

namespace {
// Don't-care bits become a fixed level; only the upper-case form is one.
std::string ReplaceDontCare(const char* bits, char level)
{
    std::string copy(bits);
    std::replace(copy.begin(), copy.end(), 'X', level);
    return copy;
}
} // namespace

void XcfDevBypass::SetInstr(const char* bits)
{
    if (!bits)
        return;
    m_instr.SetString(ReplaceDontCare(bits, '1').c_str());
}

void XcfDevBypass::SetBypassVal(const char* bits)
{
    if (!bits)
        return;
    m_bypassVal.SetString(ReplaceDontCare(bits, '0').c_str());
}
