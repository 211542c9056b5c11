// The turbo download of a ZEV chain on the simulated legacy chain: the
// chain's JEDEC file packed into a stream, kept while nothing it was built
// from changed, played in the older protocol.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "chain/XcfDevOption.h"
#include "chain/XcfProjectOption.h"
#include "platform/system/Clock.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/engine/tests/FuseChainSupport.h"
#include "sim/SimLegacyChain.h"

namespace {

// The database's stream-packer part: 96 rows of two 80-bit halves.
constexpr sim::SimLegacyPart kPart{96, 80, 80};
// Both 80-bit halves of a row together. The whole fuse map is therefore 96 * 160 = 15360 bits,
// stored row after row, and bit b of row n sits at n * 160 + b.
constexpr int kRowBits = 160;

// Sets up a project with one ZEV device in turbo mode, on a board whose answers come from a
// simulated legacy chain. Tests compare what that chain holds with the fuses vector the JEDEC file
// was written from.
class TurboPackedStream : public enginetest::FuseChainTest {
protected:
    void SetUp() override
    {
        FuseChainTest::SetUp();
        std::string error;
        board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json", error);
        ASSERT_TRUE(board) << error;
        legacy = std::make_shared<sim::SimLegacyChain>();
        legacy->Add(std::make_unique<sim::SimLegacyDevice>("P1", 0x01, kPart));
        // The fixture keeps its own shared pointer to the chain, so a test can read the device's
        // rows, UES and erase count after the engine has played to it.
        board->SetResponder(legacy);
        sim::SetCurrentBoard(board);
        // A fixed seed gives the same fuse pattern in every run, so a failure can be repeated.
        std::mt19937 random(11);
        for (int i = 0; i < kPart.rows * kRowBits; ++i)
            fuses.push_back(static_cast<uint8_t>(random() & 1));
        jed = r.shell.folder.File("p1.jed");
        WriteJedec();
        r.chain->SetComm("ZEV");
        XcfChainDev* d = r.Add("1016", 0, "Erase,Program,Verify");
        d->SetFamily("Quasar");
        d->SetVendor("Tarkon");
        d->SetPackage("PLCC44");
        d->SetComm("ZEV");
        d->SetDeviceID(0x01);
        d->SetFile(jed.c_str());
        // The file has to be written before this point, as its time is read here. Recording that
        // time makes the file a known one, which the test of a touched file then upsets.
        d->SetFileTime(engine::FileTime(jed).c_str());
        r.project->GetOptions()->SetProgramMode("TURBO");
        r.view->RefreshView("", r.project);
    }
    // Writes the current fuses but leaves the time recorded in the device alone, so a test can
    // change the file behind the project's back.
    void WriteJedec() { std::ofstream(jed, std::ios::binary) << sim::LegacyJedecText(fuses); }
    // Joins the device's rows into one run of bits in the order of fuses, so the two compare
    // directly.
    sim::Bits Rows() const
    {
        sim::Bits all;
        for (const sim::Bits& row : legacy->Device(0).Rows())
            all.insert(all.end(), row.begin(), row.end());
        return all;
    }
    // Returns the length of the pane before the run. The pane keeps the text of earlier runs, so a
    // second download has to be searched from this offset on.
    std::size_t Download()
    {
        const std::size_t before = r.Pane().size();
        r.engine->OnDownload();
        return before;
    }

    // The order of these two matters: useClock refers to clock, so clock must be constructed first
    // and destroyed last.
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock}; // the pulses take no real time
    std::shared_ptr<sim::SimLegacyChain> legacy;
    sim::Bits fuses;
    std::string jed;
};

TEST_F(TurboPackedStream, ProgramsTheJedecRowsThenReplaysTheKeptStream)
{
    Download();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nTurbo Download Build qorSTREAM: Successful.\r\n"), std::string::npos);
    EXPECT_NE(r.Pane().find("\r\n\tProcessing ZEV Chain\r\n"), std::string::npos);
    EXPECT_NE(r.Pane().find("\r\nTurbo Download Operation: Successful.\r\n"), std::string::npos);
    EXPECT_EQ(Rows(), fuses);
    EXPECT_EQ(r.Status(0), "PASS");

    const std::size_t second = Download();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane().substr(second);
    EXPECT_EQ(r.Pane().find("Build qorSTREAM", second), std::string::npos) << r.Pane().substr(second);
    // The rows would match from the first download alone. The second erase is what shows that the
    // device was really driven again.
    EXPECT_EQ(legacy->Device(0).Erases(), 2u) << "the kept stream was played again";
    EXPECT_EQ(Rows(), fuses);
}

TEST_F(TurboPackedStream, ATouchedJedecFileBuildsTheStreamAgain)
{
    Download();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    // Flips one fuse, bit 1 of row 3 (index 481), enough to tell the new stream from the kept one.
    fuses[kRowBits * 3 + 1] ^= 1;
    WriteJedec();
    // The rewrite may come too soon after the first write to show in the file's time, so the time
    // is pushed five seconds ahead.
    std::filesystem::last_write_time(jed, std::filesystem::last_write_time(jed) + std::chrono::seconds(5));
    const std::size_t second = Download();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane().substr(second);
    EXPECT_NE(r.Pane().find("Build qorSTREAM: Successful", second), std::string::npos) << r.Pane().substr(second);
    EXPECT_NE(r.shell.Log().find("has been modified. Using the modified file."), std::string::npos);
    EXPECT_EQ(Rows(), fuses) << "the new file's rows, not the kept stream's";
    EXPECT_EQ(std::string(r.chain->GetDevice(0)->GetFileTime()), engine::FileTime(jed));
}

TEST_F(TurboPackedStream, FailedPlaysEndWithErrorsAndDropTheStream)
{
    // Three plays are asked for but two errors are allowed, so exactly two failure lines show that
    // the third play never starts.
    r.view->m_nRepeatCount = 3;
    r.view->m_nStopOnErrorCount = 2;
    // A verify of fuses the device does not hold fails every play.
    r.chain->GetDevice(0)->SetOperation("Verify Only");
    Download();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << r.Pane();
    EXPECT_EQ(r.Count("\r\nTurbo Operation Failed.\r\n"), 2u) << "the stop count ends the plays";
    EXPECT_NE(r.Pane().find("\r\n\t\tTurbo Download Operation: Unsuccessful.\r\n"), std::string::npos);
    EXPECT_EQ(r.Status(0), "FAIL");
    EXPECT_FALSE(r.engine->Turbo().packedKept) << "a failed stream is not kept";
}

// The project's USERCODE is programmed with the fuses, from a private copy
// of the JEDEC file; the user's file stays as it was.
TEST_F(TurboPackedStream, TheUsercodeIsProgrammedFromACopyNotTheUsersFile)
{
    const std::string before = sim::LegacyJedecText(fuses);
    r.chain->GetDevice(0)->GetDeviceOption()->SetUSERCODE("0x1234ABCD");
    Download();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nTurbo Download Operation: Successful.\r\n"), std::string::npos);
    EXPECT_EQ(r.Status(0), "PASS");
    EXPECT_EQ(Rows(), fuses);
    sim::Bits usercode;
    // Highest bit first: the leading hex digit 1 becomes 0, 0, 0, 1.
    for (int b = 31; b >= 0; --b)
        usercode.push_back(static_cast<uint8_t>((0x1234ABCDu >> b) & 1));
    // The device's UES may be longer than the code, so its length is checked first and just the
    // leading 32 bits are compared.
    const sim::Bits& ues = legacy->Device(0).Ues();
    ASSERT_GE(ues.size(), usercode.size());
    EXPECT_EQ(sim::Bits(ues.begin(), ues.begin() + 32), usercode);
    std::ifstream in(jed, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

} // namespace
