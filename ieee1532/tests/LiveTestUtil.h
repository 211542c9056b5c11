#pragma once

// The live path's tests: a simulated board on the "SIM" cable, set up as the
// hosts set the cable engine up before ProgramChain, and chains of the
// simulated IEEE 1532 CPLD.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "algorithm/tests/SvpTestUtil.h"
#include "cable/CableLink.h"
#include "cable/ports/LptGate.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"
#include "iscmodel/IscModel.h"
#include "platform/system/Clock.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace bstest {

// Action numbers in the host's list of the CPLD (entry 0 is BYPASS).
enum CpldAction : int { kBypass = 0, kProgram = 1, kVerify = 2, kErase = 3, kRead = 4 };

// The cable engine as the hosts set it up for a live run: no header or
// trailer bits, scans ending in the pause states.
inline void PrepareCable()
{
    svptest::ResetEngineSettings();
    fnSetEndIR(PAUSE_IR);
    fnSetEndDR(PAUSE_DR);
    fnSetTCKDelay(1);
}

// A CPLD of the chain with its files and action.
inline IscDeviceInfo Cpld(int action, const std::string& data = std::string(),
                          const std::string& output = std::string())
{
    IscDeviceInfo d;
    d.SetDeviceName("SIM_CPLD32");
    d.SetBSDLFilename(Board("cpld1532.bsd").c_str());
    d.SetISCDataFilename(data.c_str());
    d.SetISCOutputDataFilename(output.c_str());
    d.SetSelectedAction(action);
    // The host's list of actions as ParseBsdl gives it.
    static const char* const names[] = {"BYPASS", "PROGRAM", "VERIFY", "ERASE", "READ"};
    static const int procedures[] = {0, 8, 4, 3, 3};
    for (int a = 0; a < 5; ++a) {
        IscAction* x = d.NewAction();
        x->SetActionName(names[a]);
        x->Initialize(procedures[a]);
    }
    // PROGRAM: proc_program_usercode (4) and proc_secure (5) are optional.
    d.GetAction(kProgram)->SetProcOption(4, IscAction::kOptional);
    d.GetAction(kProgram)->SetProcOption(5, IscAction::kOptional);
    d.GetAction(kVerify)->SetProcOption(2, IscAction::kOptional);
    return d;
}

// A device that only bypasses, of `irLength` instruction bits.
inline IscDeviceInfo Bypass(int irLength)
{
    IscDeviceInfo d;
    d.SetDeviceName("JTAG-NOP");
    jtagShiftBitStream instr;
    instr.InitBuffer(irLength);
    for (int i = 0; i < (irLength + 7) / 8; ++i)
        instr.WriteByte(i, 0xFF);
    d.SetBypassInstruction(instr);
    jtagShiftBitStream data;
    data.InitBuffer(1);
    data.WriteByte(0, 0);
    d.SetBypassData(data);
    return d;
}

class LiveTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        m_clock = std::make_unique<platform::ScopedClock>(m_virtual);
    }
    void TearDown() override
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
        m_clock.reset();
        UnitTest::TearDown();
    }
    void UseBoard(const std::string& name)
    {
        std::string error;
        board = sim::SimBoard::Load(Board(name), error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        PrepareCable();
        fnSetCable("SIM");
    }
    nlohmann::json State() const { return nlohmann::json::parse(board->DumpState()); }

    std::shared_ptr<sim::SimBoard> board;
    platform::VirtualClock m_virtual;
    std::unique_ptr<platform::ScopedClock> m_clock;
};

} // namespace bstest
