/*
 * Joins the fitted bypass bits of the whole chain into one instruction string and one data string,
 * noting the offset where each member ends. A frame for a target is then two cuts from each
 * string, so the constructor must have filled them first.
 */
#include "rules/ChainBypass.h"

namespace rules {

namespace {

std::string Fit(const std::string& text, int count, char fill)
{
    std::string bits = text;
    // Cuts or pads at the end: "101" with count 5 and fill '1' gives "10111", with count 2 "10".
    bits.resize(count > 0 ? static_cast<std::size_t>(count) : 0, fill);
    return bits;
}

} // namespace

bool ComputeBypassBits(const std::vector<BypassMember>& chain, int target, HeaderTrailerBits& out)
{
    return ChainBypassPatterns(chain).Frame(target, out);
}

ChainBypassPatterns::ChainBypassPatterns(const std::vector<BypassMember>& chain)
{
    m_irAt.reserve(chain.size() + 1);
    m_drAt.reserve(chain.size() + 1);
    for (const BypassMember& m : chain) {
        m_ir += Fit(m.instructionBits, m.instructionLength, '1');
        m_dr += Fit(m.dataBits, m.dataLength, '0');
        m_irAt.push_back(m_ir.size());
        m_drAt.push_back(m_dr.size());
    }
}

bool ChainBypassPatterns::Frame(int target, HeaderTrailerBits& out) const
{
    if (target < 0 || target >= Count())
        return false;
    const auto t = static_cast<std::size_t>(target);
    HeaderTrailerBits bits;
    bits.tirPattern = m_ir.substr(0, m_irAt[t]);
    // With instruction lengths 8, 10 and 6 the offsets are 0, 8, 18, 24: target 1 gets 8 trailer
    // and 6 header bits.
    bits.hirPattern = m_ir.substr(m_irAt[t + 1]);
    bits.tdrPattern = m_dr.substr(0, m_drAt[t]);
    bits.hdrPattern = m_dr.substr(m_drAt[t + 1]);
    bits.tirLength = static_cast<int>(bits.tirPattern.size());
    bits.tdrLength = static_cast<int>(bits.tdrPattern.size());
    bits.hirLength = static_cast<int>(bits.hirPattern.size());
    bits.hdrLength = static_cast<int>(bits.hdrPattern.size());
    out = std::move(bits);
    return true;
}

} // namespace rules
