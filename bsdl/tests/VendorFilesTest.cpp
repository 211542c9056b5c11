#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bsdl/BScanParser.h"

namespace {

std::string Vendor(const char* name)
{
    return std::string(TARKON_TESTDATA_DIR) + "/bsdl/" + name;
}

TEST(Scratch, Dump)
{
    for (const char* f : {"xc9572xl_pc44.bsd", "1502AS_J44.bsd", "10CL025U256.bsd", "STM32G431_441_LQFP64.bsd",
                          "lpc1857fet256.bsd", "sctm002.bsm", "bad_bsr_length.bsd"}) {
        BScanParser p;
        int ri = p.Initialize(Vendor(f).c_str(), "");
        int rr = p.Read();
        std::printf("%s: init %d read %d line %llu entity %s pkg %s ports %d len %d\n", f, ri, rr,
                    (unsigned long long)p.GetLineNumber(), p.GetComponentName(), p.GetPackageType(),
                    p.GetPinMap() ? p.GetPinMap()->GetNumberOfPins() : -1,
                    p.GetPinMap() ? p.GetPinMap()->GetBScanLength() : -1);
        if (rr < 0 && p.GetErrorHandler()->GetNumberOfErrorOccured() > 0)
            std::printf("  %s\n", p.GetErrorHandler()->GetErrorOccured(0));
    }
}

} // namespace
