#include "sim/SimParallelPort.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

#include "sim/SimSession.h"
#include "SimTestUtil.h"

using platform::PortRegister;
using sim::Bits;
using sim::BitsFromValue;
using namespace simtest;

namespace {

constexpr uint8_t kTdi = 0x01, kTck = 0x02, kTms = 0x04, kLoop = 0x40;

// Bit-bangs the BRENVOK wiring the way a cable driver does: TCK low with the
// new TMS and TDI, then TCK high; TDO is read before the rising edge.
struct Brenvok {
    sim::SimParallelPort& port;
    uint8_t held = 0; // other data lines kept at their level
    bool Clock(bool tms, bool tdi)
    {
        const uint8_t v = held | (tms ? kTms : 0) | (tdi ? kTdi : 0);
        port.Write(PortRegister::Data, v);
        const bool tdo = port.Read(PortRegister::Status) & 0x40;
        port.Write(PortRegister::Data, v | kTck);
        port.Write(PortRegister::Data, v);
        return tdo;
    }
    void Tms(const char* bits)
    {
        for (; *bits; ++bits)
            Clock(*bits == '1', false);
    }
};

TEST(ParallelPort, BrenvokCableReadsTheIdcodes)
{
    auto board = std::shared_ptr<sim::SimBoard>(BoardFrom(sim::DefaultBoardText()));
    sim::SimParallelPort port(board);
    Brenvok cable{port};
    cable.Tms("11111"); // reset
    cable.Tms("0100"); // Shift-DR
    Bits out;
    for (int i = 0; i < 96; ++i)
        out.push_back(cable.Clock(i == 95, false));
    EXPECT_EQ(Slice(out, 0, 32), BitsFromValue(0x3C7E2EFB, 32));
    EXPECT_EQ(Slice(out, 32, 32), BitsFromValue(0x2B6D1EFB, 32));
    EXPECT_EQ(Slice(out, 64, 32), BitsFromValue(0x1A5C0EFB, 32));
    EXPECT_EQ(board->Chain().RisingEdges(), 105u);
}

struct GenerationCase {
    sim::CableGeneration generation;
    uint8_t signature;
};

// Two status reads, data bit 6 high then low, give the cable's signature.
uint8_t Signature(sim::SimParallelPort& port)
{
    port.Write(PortRegister::Data, kLoop);
    const uint8_t s1 = static_cast<uint8_t>(port.Read(PortRegister::Status));
    port.Write(PortRegister::Data, 0);
    const uint8_t s2 = static_cast<uint8_t>(port.Read(PortRegister::Status));
    uint8_t sig = 0;
    if ((s1 & 0x20) && !(s2 & 0x20))
        sig |= 0x20;
    if ((s1 & 0x10) && !(s2 & 0x10))
        sig |= 0x10;
    if ((s1 & 0x80) && (s2 & 0x80))
        sig |= 0x40;
    if (!(s1 & 0x80) && (s2 & 0x80))
        sig |= 0x80;
    return sig;
}

TEST(ParallelPort, LoopBackTellsTheGeneration)
{
    const GenerationCase cases[] = {
        {sim::CableGeneration::CB1, 0x20},  {sim::CableGeneration::CB2, 0x30},
        {sim::CableGeneration::CB3, 0xB0},  {sim::CableGeneration::CB3A, 0x40},
        {sim::CableGeneration::CB3ABC, 0x70},
    };
    for (const GenerationCase& c : cases) {
        auto board = std::shared_ptr<sim::SimBoard>(BoardFrom(sim::DefaultBoardText()));
        board->Cable().generation = c.generation;
        sim::SimParallelPort port(board);
        EXPECT_EQ(Signature(port), c.signature) << sim::CableGenerationName(c.generation);
    }
}

TEST(ParallelPort, PowerDoneAndProgLines)
{
    auto board = std::shared_ptr<sim::SimBoard>(BoardFrom(sim::DefaultBoardText()));
    board->Cable().generation = sim::CableGeneration::CB1;
    sim::SimParallelPort port(board);
    EXPECT_EQ(port.Read(PortRegister::Status) & 0x18, 0x08); // Vcc on, DONE low
    board->SetDone(true);
    port.Write(PortRegister::Data, 0x08); // PROG high
    EXPECT_EQ(port.Read(PortRegister::Status) & 0x10, 0x10);
    port.Write(PortRegister::Data, 0x00); // PROG pulsed low: configuration restarts
    EXPECT_FALSE(board->Done());
    board->SetPowered(false);
    EXPECT_EQ(port.Read(PortRegister::Status) & 0x48, 0x40); // no Vcc, TDO pulled up
}

// The serial socket: DONE follows its part and, where wired, is what TDO
// reads while no device shifts; the chain's own TDO wins while one does.
TEST(ParallelPort, ASerialSocketShowsItsPartsDoneOnTdo)
{
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        bool wired;
        bool designDone; // DONE once the part left programming mode with a design
    };
    const Case cases[] = {
        {"wired", [](nlohmann::json&) {}, true, true},
        {"not wired", [](nlohmann::json& d) { d["serial"]["doneOnTdo"] = false; }, false, true},
        {"DONE held low", [](nlohmann::json& d) { d["faults"] = {{"stuckDone", 0}}; }, true, false},
    };
    std::ifstream in(SourcePath("sim/boards/kestrad_serial.json"));
    const nlohmann::json original = nlohmann::json::parse(in);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool wired = c.wired;
        nlohmann::json doc = original;
        doc.erase("kestrad"); // the socket on the cable itself
        c.change(doc);
        const std::string json = doc.dump();
        auto board = std::shared_ptr<sim::SimBoard>(BoardFrom(json));
        ASSERT_TRUE(board);
        sim::SimParallelPort port(board);
        sim::SimTapChain& chain = board->Chain();
        const auto tdoLine = [&] { return (port.Read(PortRegister::Status) & 0x40) != 0; };
        const auto leaveProgramming = [&] {
            ScanIr(chain, BitsFromValue(0xE8, 8)); // ENABLE
            ScanIr(chain, BitsFromValue(0xEF, 8)); // DISABLE
        };
        Tms(chain, "111110");
        port.Write(PortRegister::Data, 0x08);
        port.Write(PortRegister::Data, 0x00); // PROGRAMN pulsed
        port.Write(PortRegister::Data, 0x08);
        EXPECT_EQ(tdoLine(), !wired); // DONE low, unless the line is its pull-up
        leaveProgramming();            // blank: the part stays unconfigured
        EXPECT_FALSE(board->Done());
        chain.Device(0).SetFuseRow(0, BitsFromValue(0x12345678, 32));
        leaveProgramming();
        EXPECT_EQ(board->Done(), c.designDone);
        EXPECT_EQ(tdoLine(), wired ? c.designDone : true);
        // The IDCODE shifts out over a DONE that is low or high.
        ScanIr(chain, BitsFromValue(0x01, 8));
        Brenvok cable{port, 0x08};
        cable.Tms("100");
        Bits id;
        for (int i = 0; i < 32; ++i)
            id.push_back(cable.Clock(i == 31, false));
        EXPECT_EQ(id, BitsFromValue(0x1A400EFB, 32));
        port.Write(PortRegister::Data, 0x00);
        EXPECT_FALSE(board->Done());
    }
}

TEST(ParallelPort, PelmorWiring)
{
    std::string error;
    auto loaded = sim::SimBoard::Load(SourcePath("sim/boards/pelmor.json"), error);
    ASSERT_TRUE(loaded) << error;
    auto board = std::shared_ptr<sim::SimBoard>(std::move(loaded));
    sim::SimParallelPort port(board);
    // TRST low (control bit 0 set, inverted by the port) holds the chain.
    port.Write(PortRegister::Control, 0x01);
    EXPECT_TRUE(board->Chain().TrstAsserted());
    port.Write(PortRegister::Control, 0x00);
    EXPECT_FALSE(board->Chain().TrstAsserted());

    // TCK on D0, TDI on D1, TMS on D2; TDO inverted on status bit 7.
    auto clock = [&](bool tms) {
        const uint8_t v = tms ? 0x04 : 0;
        port.Write(PortRegister::Data, v);
        const bool tdo = !(port.Read(PortRegister::Status) & 0x80);
        port.Write(PortRegister::Data, v | 0x01);
        port.Write(PortRegister::Data, v);
        return tdo;
    };
    for (char c : std::string("0100"))
        clock(c == '1');
    Bits out;
    for (int i = 0; i < 32; ++i)
        out.push_back(clock(i == 31));
    EXPECT_EQ(out, BitsFromValue(0x0A1B2EFB, 32));
}

TEST(ParallelPort, UnpluggedOrTurnedAroundNothingReachesTheBoard)
{
    auto board = std::shared_ptr<sim::SimBoard>(BoardFrom(sim::DefaultBoardText()));
    sim::SimParallelPort port(board);
    board->SetPlugged(false);
    port.Write(PortRegister::Data, kTck);
    port.Write(PortRegister::Data, 0);
    EXPECT_EQ(board->Chain().RisingEdges(), 0u);
    EXPECT_EQ(port.Read(PortRegister::Status), 0x7F);

    board->SetPlugged(true);
    port.Write(PortRegister::Control, 0x20); // data lines to input
    EXPECT_TRUE(port.DataInput());
    port.Write(PortRegister::Data, kTck);
    EXPECT_EQ(board->Chain().RisingEdges(), 0u);
    EXPECT_EQ(port.Read(PortRegister::Data), 0xFF);
    // Turned back to output, the port drives the latched value: TCK rises.
    port.SetDataDirection(false);
    EXPECT_EQ(board->Chain().RisingEdges(), 1u);
    port.Write(PortRegister::Data, 0);
    port.Write(PortRegister::Data, kTck);
    EXPECT_EQ(board->Chain().RisingEdges(), 2u);
}

TEST(ParallelPort, ExtendedControlRegister)
{
    auto board = std::shared_ptr<sim::SimBoard>(BoardFrom(sim::DefaultBoardText()));
    sim::SimParallelPort port(board);
    EXPECT_EQ(port.Read(PortRegister::ExtendedControl), 0x15);
    // Bits 1-0 read the FIFO's state: empty, then full after its depth in
    // test mode; the standard mode empties it again.
    EXPECT_EQ(port.Write(PortRegister::ExtendedControl, 0xD4), platform::kPortOk);
    EXPECT_EQ(port.Read(PortRegister::ExtendedControl), 0xD5);
    for (int i = 0; i < board->Cable().fifoDepth - 1; ++i)
        port.Write(PortRegister::EcpData, 0);
    EXPECT_EQ(port.Read(PortRegister::ExtendedControl), 0xD4);
    port.Write(PortRegister::EcpData, 0);
    EXPECT_EQ(port.Read(PortRegister::ExtendedControl), 0xD6);
    port.Write(PortRegister::ExtendedControl, 0x14);
    EXPECT_EQ(port.Read(PortRegister::ExtendedControl), 0x15);

    board->Cable().hasEcr = false;
    sim::SimParallelPort plain(board);
    EXPECT_EQ(plain.Read(PortRegister::ExtendedControl), platform::kPortUnsupported);
    EXPECT_EQ(plain.Write(PortRegister::EcpData, 0), platform::kPortUnsupported);
}

TEST(ParallelPort, BatchSamplesOnlyWhereAsked)
{
    auto board = std::shared_ptr<sim::SimBoard>(BoardFrom(sim::DefaultBoardText()));
    board->Cable().generation = sim::CableGeneration::CB1;
    sim::SimParallelPort port(board);
    // Bit 6 is a pin like any other: it is written and loops back, but only
    // the flagged writes are sampled.
    const platform::PortWrite writes[] = {{kLoop, false}, {kLoop, true}, {0, false}, {0, true}};
    std::vector<uint8_t> samples;
    EXPECT_EQ(port.WriteBatch(PortRegister::Data, PortRegister::Status, writes, 4, samples), 0);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0] & 0x20, 0x20);
    EXPECT_EQ(samples[1] & 0x20, 0x00);
    EXPECT_EQ(port.Writes(), 4u);

    // With the write log on, the batch shows write by write.
    port.SetWriteLog(true);
    samples.clear();
    port.WriteBatch(PortRegister::Data, PortRegister::Status, writes, 2, samples);
    port.Write(PortRegister::Control, 0x0B);
    ASSERT_EQ(port.WriteLog().size(), 3u);
    EXPECT_EQ(port.WriteLog()[1].value, kLoop);
    EXPECT_EQ(port.WriteLog()[2].reg, PortRegister::Control);
    EXPECT_EQ(samples.size(), 1u);
}

} // namespace
