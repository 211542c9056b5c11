// Every operation the device database offers the FPGA configured through
// its CPU port, as a user starts it from the command line: its JTAG chain
// holds it in bypass; what configures it goes through the CPU port alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;

// A JTAG run and an SVF file refuse what only the CPU port carries.
constexpr const char* kCpuPortOnly =
    ": the part is configured through its CPU port only; Generate CPU File writes its operations.";

Seat CpuSeat()
{
    return {kSource + "/sim/boards/tkcrovip.json",
            {{"TkcRovip", "tkcrv8", "0x0A5E0043", 8, "TQFP144", "TKC-RV8-TQ144"}},
            0,
            ""};
}

std::string DesignCopy(const shelltest::TempFolder& folder)
{
    const std::string copy = folder.File("tkcrv8.isc");
    std::filesystem::copy_file(kSource + "/examples/embedded/tkcrv8.isc", copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

class OfferedCpuOperations : public ::testing::TestWithParam<Case> {};

TEST_P(OfferedCpuOperations, SucceedOrAreRefusedWithTheReason)
{
    shelltest::TempFolder folder("offered");
    ExpectOffered(GetParam(), CpuSeat(), folder, DesignCopy(folder));
}

const std::vector<Case>& Cases();

TEST(OfferedOperationsTable, CpuHoldsARunAndAnSvfBuildOfEveryOfferedOperation)
{
    ExpectTableCoversDatabases({{"Tarkon_Cpu.xdf", {}}}, Cases());
}

const std::vector<Case>& Cases()
{
    using W = Way;
    static const std::string epv = std::string("Erase,Program,Verify") + kCpuPortOnly;
    static const std::string verify = std::string("Verify Only") + kCpuPortOnly;
    static const std::string erase = std::string("Erase Only") + kCpuPortOnly;
    static const std::vector<Case> cases = {
        {"Rv8EraseProgramVerify", "TkcRovip", "Erase,Program,Verify", W::kRun, epv.c_str()},
        {"Rv8EraseProgramVerifySvf", "TkcRovip", "Erase,Program,Verify", W::kSvf, epv.c_str()},
        {"Rv8VerifyOnly", "TkcRovip", "Verify Only", W::kRun, verify.c_str()},
        {"Rv8VerifyOnlySvf", "TkcRovip", "Verify Only", W::kSvf, verify.c_str()},
        {"Rv8EraseOnly", "TkcRovip", "Erase Only", W::kRun, erase.c_str()},
        {"Rv8EraseOnlySvf", "TkcRovip", "Erase Only", W::kSvf, erase.c_str()},
        {"Rv8Bypass", "TkcRovip", "Bypass", W::kRun},
        {"Rv8BypassSvf", "TkcRovip", "Bypass", W::kSvf},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cpu, OfferedCpuOperations, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
