// Vector files of a chain project written as in-circuit-tester programs: the
// first byte chooses the dialect and a split of the program into numbered
// files, the rest is the JTAG chain's vector file.
#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "converters/ateout/AteOut.h"
#include "fuzz/FuzzSupport.h"

namespace {

// One JTAG chain of one part with two pins, as the converter's tests use.
XcfProject& Project()
{
    static std::unique_ptr<XcfProject> project = [] {
        auto p = std::make_unique<XcfProject>();
        p->GetOptions()->AddPin("TCK", eSignal{});
        p->GetOptions()->AddPin("TMS", eSignal{});
        XcfChain* chain = p->NewChain();
        chain->SetComm("JTAG");
        XcfChainDev* d = chain->NewDevice();
        d->SetPos(1);
        d->SetName("TK4064");
        d->SetOperation("Program");
        return p;
    }();
    return *project;
}

} // namespace

// The writers allocate inside libstdc++, which has no frame pointers: the fast
// unwinder then records a different allocation stack for nearly every input,
// and the sanitizer's stack store grows by about 90 bytes an input until the
// process passes the memory limit after about 1.7 million inputs. Exact
// unwinding keeps the store bounded.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kDialects[] = {"tst", "genrad", "hp3070", "hp3065", "tera1800", "teral200"};
    ateout::SetClock([] { return std::time_t{1700000000}; });
    std::string jtag = fuzz::WriteInput("jtag.tst", data + 1, size - 1);
    std::string legacy = fuzz::Path("legacy.tst");
    std::string dialect = kDialects[data[0] % 6];
    std::string out = fuzz::Path("program.out");
    std::string header = "fuzz";
    std::string param;
    const int perFile = (data[0] / 6) % 2 ? 16 : 0;
    int files = 0;
    DoHP(jtag.data(), legacy.data(), dialect.data(), perFile, out.data(), header.data(), perFile != 0, param.data(),
         &files, &Project(), (data[0] / 12) % 2, (data[0] / 24) % 2);
    return 0;
}
