// Slave-SPI algorithm and data files split into the block table: the first
// byte picks the family rule (bit 0: Juvo2), the next two the size of the
// algorithm part; the rest is the data file. Every input is refused with
// nothing kept, or gives a table whose ids are unique and whose data file
// lays out every block.
#include <algorithm>
#include <set>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/generators/sspi/SSPIBlockTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool juvo2 = (data[0] & 1) != 0;
    const size_t split = std::min<size_t>(size - 3, static_cast<size_t>(data[1]) << 8 | data[2]);
    const std::vector<unsigned char> algo(data + 3, data + 3 + split);
    const std::vector<unsigned char> file(data + 3 + split, data + size);
    CSSPIBlockTable table;
    const int rc = table.Split(
        algo, [&](std::vector<unsigned char>& out) { return out = file, !file.empty(); }, 1024, juvo2);
    fuzz::Require(rc == 0 || rc == CSSPIBlockTable::kFailed, "0 or the failure code");
    if (rc != 0) {
        fuzz::Require(table.AlgorithmBytes().empty() && table.GetBlocks().empty(), "a refused file keeps nothing");
        return 0;
    }
    std::set<int> ids;
    size_t payload = 0;
    for (const auto& block : table.GetBlocks()) {
        fuzz::Require(ids.insert(block->GetId()).second, "one block per id");
        fuzz::Require(block->GetId() >= 1 && block->GetId() <= 255, "ids fit a byte");
        payload += block->GetBytes().size() + 6;
    }
    const std::vector<unsigned char> table_file = table.DataFileBytes();
    fuzz::Require(table_file.size() >= 260 + payload && table_file[259] == table.GetBlocks().size(),
                  "the data file holds every block");
    return 0;
}
