#include "rules/ChainBypass.h"

namespace rules {

namespace {

std::string Fit(const std::string& text, int count, char fill)
{
    std::string bits = text;
    bits.resize(count > 0 ? static_cast<std::size_t>(count) : 0, fill);
    return bits;
}

} // namespace

bool ComputeBypassBits(const std::vector<BypassMember>& chain, int target, HeaderTrailerBits& out)
{
    if (target < 0 || static_cast<std::size_t>(target) >= chain.size())
        return false;
    HeaderTrailerBits bits;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (i == static_cast<std::size_t>(target))
            continue;
        const BypassMember& m = chain[i];
        const bool before = i < static_cast<std::size_t>(target);
        (before ? bits.tirPattern : bits.hirPattern) += Fit(m.instructionBits, m.instructionLength, '1');
        (before ? bits.tdrPattern : bits.hdrPattern) += Fit(m.dataBits, m.dataLength, '0');
    }
    bits.tirLength = static_cast<int>(bits.tirPattern.size());
    bits.tdrLength = static_cast<int>(bits.tdrPattern.size());
    bits.hirLength = static_cast<int>(bits.hirPattern.size());
    bits.hdrLength = static_cast<int>(bits.hdrPattern.size());
    out = std::move(bits);
    return true;
}

} // namespace rules
