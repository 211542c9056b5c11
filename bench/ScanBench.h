#pragma once

// What the scan benchmarks share: rows of one byte value and a board of one
// register.

#include <memory>
#include <sstream>
#include <string>

#include "base/BByteBuffer.h"
#include "sim/SimBoard.h"

namespace scanbench {

inline std::unique_ptr<BByteBuffer> Bytes(size_t n, unsigned char value)
{
    auto b = std::make_unique<BByteBuffer>();
    BByteBuffer* last = b.get();
    for (size_t i = 0; i < n; ++i)
        if (!last->WriteData(value))
            (last = last->AllocateNewBlock())->WriteData(value);
    return b;
}

// One device whose instruction 0x2 selects a register of `bits` bits.
inline std::shared_ptr<sim::SimBoard> Board(int bits)
{
    std::ostringstream o;
    o << R"({"devices":[{"name":"D","irLength":4,"idcode":"0x0000A001",)"
      << R"("registers":[{"name":"DATA","length":)" << bits << R"(}],)"
      << R"("instructions":[{"name":"DATA","opcode":"0x2","register":"DATA"}]}]})";
    std::string error;
    return sim::SimBoard::Parse(o.str(), "bench", error);
}

} // namespace scanbench
