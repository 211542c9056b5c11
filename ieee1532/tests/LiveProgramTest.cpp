// Chains of the simulated IEEE 1532 CPLD programmed live on the "SIM" cable.

#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/LiveTestUtil.h"

namespace {

using namespace bstest;

class LiveProgram : public LiveTest {};

TEST_F(LiveProgram, Explore)
{
    UseBoard("cpld1532.json");
    IscChain chain;
    IscDeviceInfo d = Cpld(kProgram, Board("cpld1532_program.isc"));
    chain.PasteDevice(0, &d);
    const std::string log = Path("run.log");
    const int r = ProgramChain(0, &chain, log.c_str(), false);
    for (const std::string& l : Lines(log))
        std::cout << l << "\n";
    std::cout << board->DumpState() << "\n";
    EXPECT_GT(r, 0);
}

} // namespace
