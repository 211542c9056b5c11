// Kestrad's HP files of the characterization test: comments, "index path"
// entries, and whatever else a file holds. A read ends in 0 or 1, and only
// entries within 0 to 4096 are kept.
#include "fuzz/FuzzShell.h"
#include "fuzz/FuzzSupport.h"
#include "programs/kestrad/panels/HpTest.h"
#include "programs/tarkon/shell/ShellContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tarkon::ShellContext* context = fuzz::NewQuietShell();
    kestrad::HpMapping mapping;
    const int rc = kestrad::ReadHpFile(*context, fuzz::WriteInput("in.hp", data, size), mapping);
    fuzz::Require(rc == 0 || rc == 1, "a read ends in 0 or 1");
    fuzz::Require(mapping.files.size() == kestrad::kMaxHpIndex + 1, "the table covers every index");
    fuzz::Require(mapping.firstIndex >= 0 && mapping.firstIndex <= kestrad::kMaxHpIndex, "the first index is one");
    return 0;
}
