// The packed stream of an older in-system-programming chain, as the stream
// packer writes it, played on the simulated legacy chain: the player puts
// the cable engine into the chain's protocol for the play.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "converters/qord2i/qorD2i.h"
#include "platform/system/Clock.h"
#include "sim/SimBoard.h"
#include "sim/SimLegacyChain.h"
#include "sim/SimSession.h"
#include "tkprocessor/TKProcessor.h"

namespace {

// The packer's part with code 1: 96 rows of two 80-bit halves, an 80-bit UES.
constexpr sim::SimLegacyPart kPart{96, 80, 80};
constexpr int kFuses = 96 * 160;

class PackedStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::LptGateReset();
        std::string error;
        m_board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json", error);
        ASSERT_TRUE(m_board) << error;
        chain = std::make_shared<sim::SimLegacyChain>();
        chain->Add(std::make_unique<sim::SimLegacyDevice>("P1", 0x01, kPart));
        m_board->SetResponder(chain);
        sim::SetCurrentBoard(m_board);
        m_dir = std::filesystem::temp_directory_path() / ("tkp_packed_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::mt19937 random(7);
        for (int i = 0; i < kFuses; ++i)
            fuses.push_back(static_cast<uint8_t>(random() & 1));
        std::fill(fuses.begin() + 160 * 5, fuses.begin() + 160 * 6, 1); // a row left erased
    }
    void TearDown() override
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
        std::filesystem::remove_all(m_dir);
    }

    // The list of one device programmed from the fuses, packed and written.
    std::string Stream(const char* code = "PV")
    {
        const std::string jed = (m_dir / "p1.jed").string();
        std::ofstream(jed, std::ios::binary) << sim::LegacyJedecText(fuses);
        std::string list = (m_dir / "STREAM.qor").string();
        std::ofstream(list) << "1016  " << code << "    " << jed << "\n";
        std::string out = (m_dir / (std::string(code) + ".tke")).string();
        int last = 0, erase = 0, program = 0, lastDevice = 0, header = 0;
        unsigned longest = 0;
        EXPECT_EQ(pack_jedec_files(list.data(), &last, &erase, &program, &lastDevice, &longest, &header), 0);
        EXPECT_EQ(qorbinary(list.data(), out.data(), last, erase, program, lastDevice, longest, header, 1), 0);
        return out;
    }
    sim::Bits Rows() const
    {
        sim::Bits all;
        for (const sim::Bits& row : chain->Device(0).Rows())
            all.insert(all.end(), row.begin(), row.end());
        return all;
    }

    std::shared_ptr<sim::SimLegacyChain> chain;
    sim::Bits fuses;

private:
    platform::VirtualClock m_clock;
    platform::ScopedClock m_useClock{m_clock}; // the pulses take no real time
    cablelink::ScopedEngine m_engine;
    std::shared_ptr<sim::SimBoard> m_board;
    std::filesystem::path m_dir;
};

TEST_F(PackedStream, ProgramsTheRowsOfTheJedecFileInTheOlderProtocol)
{
    const std::string stream = Stream();
    ASSERT_EQ(Check_Operating_System(0x379, 0x378, "SIM", 0), 0);
    int cableError = 0;
    EXPECT_EQ(Tarkon(stream.c_str(), 0, nullptr, nullptr, 0, 0, &cableError, -1, tkedecode::Tke10Layout::kQorBinary,
                     ISP_PROTOCOL),
              kTkePlayed);
    EXPECT_EQ(cableError, 0);
    EXPECT_EQ(Rows(), fuses);
    EXPECT_EQ(chain->Device(0).Erases(), 1u);
    EXPECT_EQ(fnGetProtocol(), JTAG_1149_1) << "the engine's protocol comes back after the play";

    // A device that lost a row fails the verify-only stream's compare.
    fuses[160 * 7 + 3] ^= 1;
    const std::string verify = Stream("V");
    EXPECT_EQ(Tarkon(verify.c_str(), 0, nullptr, nullptr, 0, 0, &cableError, -1, tkedecode::Tke10Layout::kQorBinary,
                     ISP_PROTOCOL),
              kTkeVerifyFailed);
}

TEST_F(PackedStream, InTheJtagProtocolTheStatesHaveNoPath)
{
    const std::string stream = Stream();
    ASSERT_EQ(Check_Operating_System(0x379, 0x378, "SIM", 0), 0);
    int cableError = 0;
    EXPECT_NE(Tarkon(stream.c_str(), 0, nullptr, nullptr, 0, 0, &cableError, -1), kTkePlayed);
    EXPECT_EQ(chain->Device(0).Programs(), 0u);
}

} // namespace
