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

} // namespace rules
