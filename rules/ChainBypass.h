#pragma once

#include <string>
#include <vector>

// The bypass bits that hold the other devices of a chain while one device
// is driven: what each caller knows of a member (how its instruction length
// was found, how many bypass data bits it has) goes in as a BypassMember.
namespace rules {

struct BypassMember {
    int instructionLength = 0;
    std::string instructionBits; // its BYPASS opcode; "" is all ones
    int dataLength = 0;
    std::string dataBits;        // its bypass register's value; "" is all zeros
};

// The devices before the target (lower positions) give the trailer (tir,
// tdr), those after it the header (hir, hdr). Each member's texts are cut
// or filled to its own counts, so a pattern always holds as many bits as
// its count says.
struct HeaderTrailerBits {
    int tirLength = 0;
    std::string tirPattern;
    int tdrLength = 0;
    std::string tdrPattern;
    int hirLength = 0;
    std::string hirPattern;
    int hdrLength = 0;
    std::string hdrPattern;
};

// false (out untouched) when target is not a member's index.
bool ComputeBypassBits(const std::vector<BypassMember>& chain, int target, HeaderTrailerBits& out);

// The bypass bits of a whole chain, kept once: every member's frame is cut
// from them when it is needed, so that a long chain's frames never live side
// by side.
class ChainBypassPatterns {
public:
    ChainBypassPatterns() = default;
    explicit ChainBypassPatterns(const std::vector<BypassMember>& chain);

    int Count() const { return static_cast<int>(m_irAt.size()) - 1; }
    // As ComputeBypassBits for the member at target.
    bool Frame(int target, HeaderTrailerBits& out) const;

private:
    std::string m_ir;                   // every member's instruction bits, in chain order
    std::string m_dr;                   // every member's data bits
    std::vector<std::size_t> m_irAt{0}; // where each member's bits start; the last is the end
    std::vector<std::size_t> m_drAt{0};
};

} // namespace rules
