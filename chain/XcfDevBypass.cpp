#include "chain/XcfDevBypass.h"

XcfDevBypass::XcfDevBypass()
{
    m_instr.SetString("");
    m_bypassVal.SetString("");
}

XcfDevBypass::~XcfDevBypass() = default;

namespace {
// Don't-care bits become a fixed level; only the upper-case form is one.
void ReplaceDontCare(char* bits, char level)
{
    for (char* p = bits; *p != '\0'; ++p)
        if (*p == 'X')
            *p = level;
}
} // namespace

void XcfDevBypass::SetInstr(char* bits)
{
    if (!bits)
        return;
    ReplaceDontCare(bits, '1');
    m_instr.SetString(bits);
}

void XcfDevBypass::SetBypassVal(char* bits)
{
    if (!bits)
        return;
    ReplaceDontCare(bits, '0');
    m_bypassVal.SetString(bits);
}
