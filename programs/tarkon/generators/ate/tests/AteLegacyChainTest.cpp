// Tester vectors of a legacy ZEV chain: the JEDEC file packed and rendered,
// the vectors played on the simulated legacy chain, the USERCODE written into
// a private copy only, and the refusals.

#include <gtest/gtest.h>

#include <random>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include <sstream>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/generators/ate/tests/AteTestSupport.h"
#include "sim/SimLegacyChain.h"
#include "tkprocessor/tests/VectorBench.h"

namespace {

using atetest::AteShell;
using shelltest::ReadText;

// The database's stream-packer part: 96 rows of two 80-bit halves.
constexpr sim::SimLegacyPart kPart{96, 80, 80};

// The file and project belong to this struct, so each test declares it before its dialogs. The
// tests change the device before they call Dialog, so each dialog is given the chain as it then
// stands.
struct LegacyChain {
    explicit LegacyChain(AteShell& s) : jed(s.File("p1.jed"))
    {
        // The fixed seed gives the same fuses in every run, so a failure can be repeated.
        std::mt19937 random(11);
        // One row is two halves of 80 bits, so there are 96 * 160 = 15360 fuses.
        for (int i = 0; i < kPart.rows * 160; ++i)
            fuses.push_back(static_cast<uint8_t>(random() & 1));
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before anything reads it.
        std::ofstream(jed, std::ios::binary) << sim::LegacyJedecText(fuses);
        XcfChain* chain = project.NewChain();
        chain->SetComm("ZEV");
        device = chain->NewDevice();
        device->SetPos(1);
        device->SetName("1016");
        device->SetFamily("Quasar");
        device->SetVendor("Tarkon");
        device->SetPackage("PLCC44");
        device->SetComm("ZEV");
        device->SetOperation("Erase,Program,Verify");
        device->SetFile(jed.c_str());
    }
    std::unique_ptr<CGenerateATEDlg> Dialog(AteShell& s)
    {
        auto dlg = std::make_unique<CGenerateATEDlg>(s.shell.context);
        dlg->m_strSourceFile = s.File("legacy.xcf");
        dlg->m_strOutputFile = s.File("LEGACY.TST");
        dlg->SetProject(&project);
        return dlg;
    }
    std::string jed;
    sim::Bits fuses;
    XcfProject project;
    XcfChainDev* device = nullptr;
};

// The vectors played on a fresh simulated legacy chain of one packer part:
// the first failed strobe and the rows the part holds afterwards.
struct Replayed {
    vectorbench::Outcome outcome;
    // All rows of the part joined into one run of bits in address order, ready to compare with the
    // fuse list.
    sim::Bits rows;
};

// The vectors played on a board whose legacy chain is `chain` (null: the
// board file's own); the rows of each part afterwards.
vectorbench::Outcome PlayVectors(const std::string& program, const std::string& boardFile,
                                 std::shared_ptr<sim::SimLegacyChain> chain, std::vector<sim::Bits>& rows)
{
    platform::LptGateReset();
    // The engine lives as long as this function, so one replay leaves no cable state for the next.
    cablelink::ScopedEngine engine;
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(atetest::Source(boardFile), error);
    EXPECT_TRUE(board) << error;
    // This function returns a value, so ASSERT cannot be used and the early return does its work.
    // The caller then gets a default outcome and an unchanged rows list.
    if (!board)
        return {};
    // The given chain takes the place of the board's own responder before the board becomes
    // current, so the first vector already reaches it.
    if (chain)
        board->SetResponder(chain);
    // The rows are read from the legacy chain itself, so a board that answers with another kind of
    // responder is turned away here.
    auto* legacy = dynamic_cast<sim::SimLegacyChain*>(board->Responder());
    EXPECT_TRUE(legacy) << boardFile;
    if (!legacy)
        return {};
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    vectorbench::Columns columns; // BSCAN, TMS (MODE), TCK, TDI (SDI), TDO (SDO)
    // The columns are numbered from 0 in the order of the vector file. BSCAN comes first here,
    // which moves the four other signals one place to the right.
    columns.qoren = 0;
    columns.tms = 1;
    columns.tck = 2;
    columns.tdi = 3;
    columns.tdo = 4;
    const vectorbench::Outcome outcome = vectorbench::Play(program, columns);
    // The rows are copied out before the board is released, one joined list for each part in chain
    // order. Assigning also clears what an earlier call left in the list.
    rows.assign(legacy->Size(), {});
    for (size_t d = 0; d < legacy->Size(); ++d)
        for (const sim::Bits& row : legacy->Device(d).Rows())
            rows[d].insert(rows[d].end(), row.begin(), row.end());
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
    platform::LptGateReset();
    return outcome;
}

Replayed PlayOnLegacyChain(const std::string& program)
{
    auto chain = std::make_shared<sim::SimLegacyChain>();
    chain->Add(std::make_unique<sim::SimLegacyDevice>("P1", 0x01, kPart));
    std::vector<sim::Bits> rows;
    Replayed r;
    r.outcome = PlayVectors(program, "sim/boards/default.json", chain, rows);
    // The list is empty when the board could not be set up, so the first entry is taken only if it
    // exists.
    if (!rows.empty())
        r.rows = rows[0];
    return r;
}

TEST(AteLegacyChain, TheVectorsProgramTheLegacyChainAndAVerifyOfOtherFusesFails)
{
    AteShell s;
    LegacyChain legacy(s);
    auto dlg = legacy.Dialog(s);
    ASSERT_EQ(dlg->OnOK(), 0) << s.shell.Console();
    EXPECT_NE(s.shell.Console().find("ZEV Chain: Generate ATE File Operation: Start"), std::string::npos);
    EXPECT_TRUE(dlg->Simulation().legacyChain);
    const std::string program = ReadText(s.File("LEGACY.TST"));
    EXPECT_NE(program.find("N$  1 devices in the ZEV daisychain."), std::string::npos) << program.substr(0, 400);
    const Replayed programmed = PlayOnLegacyChain(s.File("LEGACY.TST"));
    ASSERT_TRUE(programmed.outcome.opened);
    EXPECT_EQ(programmed.outcome.firstMismatch, 0);
    // Compared as a plain condition, so that a failure does not print 15360 bits. The order must
    // match too, as address 0 of this part holds the file's first row.
    EXPECT_TRUE(programmed.rows == legacy.fuses);

    // A verify only, replayed on a part that holds none of these fuses.
    legacy.device->SetOperation("Verify Only");
    // A new dialog takes up the changed operation and writes over the first program under the same
    // name.
    auto verify = legacy.Dialog(s);
    ASSERT_EQ(verify->OnOK(), 0) << s.shell.Console();
    // Each replay builds a new chain, so the part no longer holds the fuses programmed above, and
    // the verify must fail at a strobe.
    EXPECT_GT(PlayOnLegacyChain(s.File("LEGACY.TST")).outcome.firstMismatch, 0);
}

TEST(AteLegacyChain, TheUsercodeGoesIntoACopyAndItsFailureFails)
{
    AteShell s;
    LegacyChain legacy(s);
    legacy.device->GetDeviceOption()->SetUSERCODE("0x12345678");
    // The file's text is taken before Generate, so any rewriting, even one that leaves the fuses
    // alone, would show.
    const std::string before = ReadText(legacy.jed);
    auto dlg = legacy.Dialog(s);
    // The result is not checked here, because this half concerns the user's file, which must stay
    // the same whether the build succeeds or not.
    dlg->OnOK();
    EXPECT_EQ(ReadText(legacy.jed), before) << "the user's JEDEC file is never rewritten";

    // A signature the file cannot take: the build fails, nothing is written.
    AteShell t;
    LegacyChain bad(t);
    bad.device->GetDeviceOption()->SetUSERCODE("0x12345678");
    // A name that no part has makes the USERCODE update fail. The build then has to stop rather
    // than go on with a file that lacks the signature.
    bad.device->SetName("no-such-part");
    auto failing = bad.Dialog(t);
    EXPECT_LT(failing->OnOK(), 0);
    EXPECT_NE(t.shell.Console().find("Failed to update UES pattern."), std::string::npos) << t.shell.Console();
    EXPECT_FALSE(std::filesystem::exists(t.File("LEGACY.TST")));
}

TEST(AteLegacyChain, OperationsThePackedStreamCannotCarryAreRefused)
{
    struct Case {
        const char* name;
        const char* device;
        const char* operation;
        const char* message;
    };
    // The messages are matched to the character: the SVF device has a space before the colon,
    // while the other two do not.
    const Case cases[] = {
        {"read back", "1016", "Display ID", "\r\nDevice1: 1016 Operation Display ID is not supported.\r\n"},
        {"an SVF device", "JTAG-SVF", "Erase,Program,Verify",
         "\r\nDevice1 : JTAG-SVF Operation Erase,Program,Verify is not supported.\r\n"},
        {"Process SVF", "1016", "Process SVF", "\r\nDevice1: 1016 Operation Process SVF is not supported.\r\n"},
    };
    for (const Case& c : cases) {
        AteShell s;
        LegacyChain legacy(s);
        legacy.device->SetName(c.device);
        legacy.device->SetOperation(c.operation);
        auto dlg = legacy.Dialog(s);
        EXPECT_EQ(dlg->OnOK(), CGenerateATEDlg::kRefusedDevice) << c.name;
        EXPECT_NE(s.shell.Console().find(c.message), std::string::npos) << c.name << s.shell.Console();
    }
}

// The shipped board of two QS-22 parts (sim/boards/legacy_chain.json): the
// vectors of a chain of both program each part with its own file, address 0
// holding the file's last row of 58 fuses, and a verify of other fuses
// fails.
TEST(AteLegacyChain, TheVectorsProgramBothPartsOfTheShippedQs22Chain)
{
    constexpr int kRows = 100;
    constexpr int kWidth = 58;
    // The 100 rows of 58 take up 5800 fuses. The remaining 92 are in the file but not in the rows
    // compared below.
    constexpr int kFuses = 5892;
    AteShell s;
    XcfProject project;
    XcfChain* chain = project.NewChain();
    chain->SetComm("ZEV");
    std::vector<sim::Bits> fuses(2);
    std::vector<XcfChainDev*> devices;
    // One generator runs on through both parts, so their fuses differ and a mix-up of the two
    // files would be noticed.
    std::mt19937 random(5);
    for (int d = 0; d < 2; ++d) {
        for (int i = 0; i < kFuses; ++i)
            fuses[d].push_back(static_cast<uint8_t>(random() & 1));
        const std::string jed = s.File("q" + std::to_string(d + 1) + ".jed");
        std::ofstream(jed, std::ios::binary) << sim::LegacyJedecText(fuses[d]);
        XcfChainDev* device = chain->NewDevice();
        // Chain positions start at 1 while the loop counts from 0.
        device->SetPos(d + 1);
        device->SetName("qs22");
        device->SetFamily("Quasar");
        device->SetVendor("Tarkon");
        device->SetPackage("PLCC44");
        device->SetComm("ZEV");
        device->SetOperation("Erase,Program,Verify");
        device->SetFile(jed.c_str());
        devices.push_back(device);
    }
    // A fresh dialog for each call, so the second build takes the operations as they are at that
    // time. Both calls write the same file.
    const auto generate = [&] {
        CGenerateATEDlg dlg(s.shell.context);
        dlg.m_strSourceFile = s.File("legacy.xcf");
        dlg.m_strOutputFile = s.File("LEGACY.TST");
        dlg.SetProject(&project);
        return dlg.OnOK();
    };
    ASSERT_EQ(generate(), 0) << s.shell.Console();
    std::vector<sim::Bits> rows;
    // The null chain keeps the two parts that the board file describes.
    const vectorbench::Outcome programmed = PlayVectors(s.File("LEGACY.TST"), "sim/boards/legacy_chain.json", nullptr, rows);
    ASSERT_TRUE(programmed.opened);
    EXPECT_EQ(programmed.firstMismatch, 0);
    ASSERT_EQ(rows.size(), 2u);
    for (size_t d = 0; d < 2; ++d) {
        sim::Bits expected;
        for (int address = 0; address < kRows; ++address) {
            // The rows lie in reverse: address 0 starts at fuse 99 * 58 = 5742, and address 99
            // starts at fuse 0.
            const auto row = fuses[d].begin() + (kRows - 1 - address) * kWidth;
            expected.insert(expected.end(), row, row + kWidth);
        }
        EXPECT_TRUE(rows[d] == expected) << "device " << d + 1;
    }

    for (XcfChainDev* device : devices)
        device->SetOperation("Verify Only");
    ASSERT_EQ(generate(), 0) << s.shell.Console();
    // The board is loaded from its file again, so the parts have lost what was programmed before,
    // and the verify must meet other fuses.
    EXPECT_GT(PlayVectors(s.File("LEGACY.TST"), "sim/boards/legacy_chain.json", nullptr, rows).firstMismatch, 0);
}

} // namespace
