// The application-specific BSDL generator's scans and writer on any bytes:
// the first byte says whether they are the design's JEDEC file (0), its ISC
// file (1) or the generic BSDL file (2); the other file is the SB-24 example.
// Whatever they hold, the scans end, the pairs written have both members, a
// file is left only whole (the writer replaces it at once or not at all) and
// a file the writer calls good is one the BSDL reader accepts.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzShell.h"
#include "fuzz/FuzzSupport.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/generators/bsdl/AppBsdlGenerator.h"

namespace {

std::size_t Entries()
{
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(fuzz::WorkDir(), ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tarkon::ShellContext* context = fuzz::NewQuietShell();
    if (size < 1)
        return 0;
    const std::string source = fuzz::SourceDir();
    const int mode = data[0] % 3;
    const std::string input = fuzz::WriteInput(mode == 0 ? "design.jed" : mode == 1 ? "design.isc" : "design.bsm",
                                               data + 1, size - 1);
    const std::string output = fuzz::Path("design_app.bsm");
    std::error_code ec;
    std::filesystem::remove(output, ec);

    const std::size_t before = Entries();
    appbsdl::AppBsdlGenerator g(*context);
    g.dataEdit = mode == 2 ? source + "/programs/tarkon/generators/bsdl/tests/data/design.jed" : input;
    g.bsdlEdit = mode == 2 ? input : source + "/examples/sb24.bsm";
    g.m_strOutputFile = output;
    g.m_bConvertBidir = size % 2 == 0;
    if (!g.ReadDataFile() || !g.ReadBsdlFile())
        return 0;
    const bool written = g.WriteAppSpecificBsdl();
    for (const appbsdl::DiffPairRecord& pair : g.m_aPairs)
        fuzz::Require(!pair.posPin.empty() && !pair.negPin.empty(), "a pair has both its members");
    fuzz::Require(Entries() == before + (std::filesystem::exists(output, ec) ? 1 : 0), "no temporary file left");
    if (written) {
        fuzz::Require(!fuzz::ReadFile(output).empty(), "a good file is not empty");
        IscUserInterface none;
        fuzz::Require(ParseBsdl(output.c_str(), &none, nullptr) >= 0, "a good file passes the BSDL reader");
    }
    return 0;
}
