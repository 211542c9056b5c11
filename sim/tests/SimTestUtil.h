#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/SimBoard.h"

namespace simtest {

inline std::unique_ptr<sim::SimBoard> BoardFrom(const std::string& json)
{
    std::string error;
    auto board = sim::SimBoard::Parse(json, "test board", error);
    EXPECT_TRUE(board) << error;
    return board;
}

inline std::string SourcePath(const std::string& relative)
{
    return std::string(TARKON_SOURCE_DIR) + "/" + relative;
}

// Drives a chain through TMS values given as text ("0110"), TDI low.
inline void Tms(sim::SimTapChain& chain, const std::string& bits)
{
    for (char c : bits)
        chain.Clock(c == '1', false);
}

// Shifts `bits` (element 0 first) and returns what came out of TDO; TMS high
// on the last bit when `exit`.
inline sim::Bits Shift(sim::SimTapChain& chain, const sim::Bits& bits, bool exit = true)
{
    sim::Bits out;
    for (size_t i = 0; i < bits.size(); ++i)
        out.push_back(chain.Clock(exit && i + 1 == bits.size(), bits[i]));
    return out;
}

// From Run-Test/Idle: an IR scan, back to Run-Test/Idle.
inline sim::Bits ScanIr(sim::SimTapChain& chain, const sim::Bits& bits)
{
    Tms(chain, "1100");
    sim::Bits out = Shift(chain, bits);
    Tms(chain, "10");
    return out;
}

// From Run-Test/Idle: a DR scan, back to Run-Test/Idle.
inline sim::Bits ScanDr(sim::SimTapChain& chain, const sim::Bits& bits)
{
    Tms(chain, "100");
    sim::Bits out = Shift(chain, bits);
    Tms(chain, "10");
    return out;
}

inline sim::Bits Concat(std::initializer_list<sim::Bits> parts)
{
    sim::Bits all;
    for (const sim::Bits& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline sim::Bits Slice(const sim::Bits& bits, size_t from, size_t count)
{
    return sim::Bits(bits.begin() + from, bits.begin() + from + count);
}

} // namespace simtest
