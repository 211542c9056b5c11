// A stepping run with the Kestrad programmer in use: its command goes out
// when the run starts, and a missing unit is told without ending the run.

#include "cable/tests/CableFixture.h"

#include "cable/CInterface.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "sim/SimKestrad.h"

namespace {

class Host : public svfstepper::StepperHost {
public:
    void MessageBox(const std::string& text) override { boxes += text; }
    std::string boxes;
};

class Ready : public svfstepper::CableStarter {
public:
    bool Start(CInterface&) override { return true; }
};

class KestradStart : public cabletest::CableTest {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        unit = std::make_shared<sim::SimKestrad>(kKestradIdentification);
        board->SetResponder(unit);
        platform::LptGateSetIoSpace(std::make_shared<sim::SimHandshakePort>());
        UseParallel("BRENVOK");
    }
    void TearDown() override
    {
        USE_KESTRAD_PROGRAMMER = 0;
        CableTest::TearDown();
    }
    int RunOneStatement()
    {
        svfstepper::StatementRecord r;
        r.text = "RUNTEST 2 TCK;";
        r.lineNumber = 1;
        r.lastStatement = true;
        return player.ProcessSVFStatement(r);
    }

    std::shared_ptr<sim::SimKestrad> unit;
    Host host;
    Ready ready;
    svfstepper::StepperPlayer player{host, ready};
};

TEST_F(KestradStart, TheCommandGoesOutAtTheRunsStart)
{
    USE_KESTRAD_PROGRAMMER = 1;
    player.SetKestradCommand("10110010xyz");
    EXPECT_EQ(RunOneStatement(), 0);
    ASSERT_FALSE(unit->Commands().empty());
    EXPECT_EQ(unit->Commands().front(), "10110010");
    EXPECT_EQ(host.boxes, "");
}

TEST_F(KestradStart, AMissingUnitIsToldAndTheRunGoesOn)
{
    board->SetResponder(nullptr);
    USE_KESTRAD_PROGRAMMER = 1;
    player.SetKestradCommand("10000000");
    EXPECT_EQ(RunOneStatement(), 0);
    EXPECT_NE(host.boxes.find("Kestrad is not Availabled.\r\n"), std::string::npos) << host.boxes;
}

TEST_F(KestradStart, AnUnechoedCommandIsTold)
{
    USE_KESTRAD_PROGRAMMER = 1;
    unit->SetEchoFault(2);
    player.SetKestradCommand("10000000");
    EXPECT_EQ(RunOneStatement(), 0);
    EXPECT_NE(host.boxes.find("Kestrad Data Shift Error [1]"), std::string::npos) << host.boxes;
}

} // namespace
