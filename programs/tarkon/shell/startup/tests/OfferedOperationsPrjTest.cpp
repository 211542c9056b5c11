// Parts whose records serve only Promwright's bitstreams: their families
// offer no operation of their own, so Tarkon offers them nothing. A chain
// file that names one anyway is refused before anything is played, in a run
// and in an SVF build alike.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;

const Member kPrj{"BrenvokJuvo2", "PRJ-S1", "0x0AA00043", 8, "TQFP144", "PRJ-S1-TQ144"};
const Member kPrv{"BrenvokVondra", "PRV-S1", "0x0D0C0B0A", 8, "TQFP144", "PRV-S1-TQ144"};

struct Unoffered {
    Case c;
    Member part;
};

void PrintTo(const Unoffered& u, std::ostream* os) { *os << u.part.name << ": " << u.c.operation; }

class UnofferedParts : public ::testing::TestWithParam<Unoffered> {};

TEST_P(UnofferedParts, AreRefusedBeforeAnythingPlays)
{
    const Unoffered& u = GetParam();
    shelltest::TempFolder folder;
    const Seat seat{IdOnlyBoard(folder, u.part.idcode, 0), {u.part}, 0, ""};
    ExpectOffered(u.c, seat, folder, "");
}

// What the family of PRJ-S1's name offers (through the simulated part that
// shares it), and what a Promwright part's family does.
constexpr const char* kInvalid = "PRJ-S1: is invalid or not supported in this version.";
constexpr const char* kNotInDb = "Device PRJ-S1: the device is not in the device database.";
constexpr const char* kPrvInvalid = "PRV-S1: is invalid or not supported in this version.";
constexpr const char* kPrvNotInDb = "Device PRV-S1: the device is not in the device database.";
std::vector<Unoffered> Cases()
{
    using W = Way;
    return {
        {{"PrjDisplayId", "BrenvokJuvo2", "Display ID", W::kRun, kInvalid}, kPrj},
        {{"PrjDisplayIdSvf", "BrenvokJuvo2", "Display ID", W::kSvf, kNotInDb}, kPrj},
        {{"PrjBypass", "BrenvokJuvo2", "Bypass", W::kRun, kInvalid}, kPrj},
        {{"PrjReadFeatureRow", "BrenvokJuvo2", "Security Read Feature Row", W::kRun, kInvalid}, kPrj},
        {{"PrjMfgRegister", "BrenvokJuvo2", "Program Manufacturing Register", W::kRun, kInvalid, {"-mfg", "0BADF00D"}},
         kPrj},
        {{"PrjUfmSvf", "BrenvokJuvo2", "XFLASH Read and Program UFM", W::kSvf, kNoSvf}, kPrj},
        {{"PrvDisplayId", "BrenvokVondra", "Display ID", W::kRun, kPrvInvalid}, kPrv},
        {{"PrvFastProgramSvf", "BrenvokVondra", "Fast Program", W::kSvf, kPrvNotInDb}, kPrv},
    };
}

std::string Name(const ::testing::TestParamInfo<Unoffered>& info) { return info.param.c.name; }

INSTANTIATE_TEST_SUITE_P(Promwright, UnofferedParts, ::testing::ValuesIn(Cases()), Name);

} // namespace
