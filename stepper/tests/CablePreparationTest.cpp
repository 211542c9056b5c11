// The cable preparation before a debugging run, on the simulated board:
// the "Port" forms, the failures it tells, the pins it idles, and the run
// that does not open without a ready cable.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "cable/Engine.h"
#include "cable/tests/LockHolder.h"
#include "cable/ports/LptGate.h"
#include "platform/system/Settings.h"
#include "stepper/CablePreparation.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;
using stepper::PreparedCable;

class CablePreparation : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::LptGateReset();
        // Cable locks of this test alone.
        fs::create_directories(m_run);
        fs::permissions(m_run, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        Set("Cable", "SIM");
    }
    void TearDown() override
    {
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
        fs::remove_all(m_run.parent_path());
    }
    void Set(const char* key, const std::string& value)
    {
        values[key] = value;
        std::string text = "[Port and Cable Setting]\n";
        for (const auto& [k, v] : values)
            text += k + "=" + v + "\n";
        settings = platform::Settings{};
        settings.Parse(text);
    }
    int Prepare()
    {
        CInterface cable;
        return stepper::PrepareCable(settings, cable, "", "", fail, prepared, options);
    }

    std::unique_ptr<cablelink::ScopedEngine> m_engine = std::make_unique<cablelink::ScopedEngine>();
    fs::path m_run = fs::temp_directory_path() / ("stepper_cable_" + std::to_string(::getpid())) / "run";
    std::shared_ptr<sim::SimBoard> board;
    std::map<std::string, std::string> values;
    platform::Settings settings;
    std::string messages;
    stepper::CableFailureSink fail = [this](const std::string& text) { messages += text; };
    stepper::CableOptions options;
    PreparedCable prepared;
};

TEST_F(CablePreparation, TheSimulatedCableIsReadyOnTheStandardPort)
{
    EXPECT_EQ(Prepare(), 1) << messages;
    EXPECT_EQ(messages, "");
    EXPECT_EQ(prepared.type, "SIM");
    EXPECT_EQ(prepared.outputPort, 0x378);
    EXPECT_EQ(prepared.inputPort, 0x379);
    EXPECT_STREQ(fnGetCable(), "SIM");
}

TEST_F(CablePreparation, PortFormsChooseThePorts)
{
    struct Case {
        const char* name;
        const char* port;
        uint16_t output, input;
    } cases[] = {
        {"empty", "", 0x378, 0x379},
        {"LPT2", "0x0278", 0x278, 0x279},
        {"LPT3", "0x03BC", 0x3BC, 0x3BD},
        {"a USB name keeps the ports", "EzUSB-0", 0x3BC, 0x3BD},
        {"another address", "2F8", 0x2F8, 0x2F9},
    };
    prepared.outputPort = 0x278;
    prepared.inputPort = 0x279;
    for (const Case& c : cases) {
        Set("Port", c.port);
        Prepare();
        EXPECT_EQ(prepared.outputPort, c.output) << c.name;
        EXPECT_EQ(prepared.inputPort, c.input) << c.name;
    }
    EXPECT_STREQ(fnGetUsbLink(), "EzUSB-0");
}

TEST_F(CablePreparation, FailuresAreToldWithTheirPort)
{
    struct Case {
        const char* name;
        const char* port;
        bool plugged, powered;
        std::string text;
    } cases[] = {
        {"unplugged", "", false, true, cablelink::ParallelNotDetectedText(0x378, "")},
        {"power off", "", true, false, cablelink::ParallelPowerOffText(0x378, "")},
        {"no port there", "2F8", true, true, "qorDOWNLOAD cable not detected on parallel port address 2F8.\r\n"},
    };
    for (const Case& c : cases) {
        messages.clear();
        Set("Port", c.port);
        board->SetPlugged(c.plugged);
        board->SetPowered(c.powered);
        EXPECT_EQ(Prepare(), 0) << c.name;
        // A driver text goes on with what this computer refused.
        if (c.text.empty())
            EXPECT_EQ(messages, "") << c.name;
        else
            EXPECT_EQ(messages.rfind(c.text, 0), 0u) << c.name << ": " << messages;
    }
    EXPECT_EQ(cablelink::ParallelPowerOffText(0x378, ""),
              "qorDOWNLOAD cable detected on parallel port address 0x0378.\r\nHowever, the board power is not turned "
              "ON.\r\n");
}

TEST_F(CablePreparation, CableTypesTakeTheirOwnPaths)
{
    struct Case {
        const char* name;
        const char* cable;
        bool pelmorBoard;
        int result;
        std::string text;
    } cases[] = {
        {"sim wired as pelmor", "SIM", true, 1, ""},
        {"no ftdi cable", "USB2", false, 0, "Failed to Open FTDI USB port.\r\n\r\n"},
        {"no ez-usb cable", "USB", false, 0, "Failed to Load BVK Windows USB Driver.\r\n\r\n"},
        {"a type with no test", "CPU Parallel", false, 1, ""},
    };
    for (const Case& c : cases) {
        messages.clear();
        std::string text = sim::DefaultBoardText();
        if (c.pelmorBoard)
            text.insert(text.find('{') + 1, "\"cable\":{\"wiring\":\"PELMOR\"},");
        std::string error;
        board = sim::SimBoard::Parse(text, c.name, error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        Set("Cable", c.cable);
        Set("Port", c.pelmorBoard ? "" : "FTUSB-0");
        EXPECT_EQ(Prepare(), c.result) << c.name << ": " << messages;
        // A driver text goes on with what this computer refused.
        if (c.text.empty())
            EXPECT_EQ(messages, "") << c.name;
        else
            EXPECT_EQ(messages.rfind(c.text, 0), 0u) << c.name << ": " << messages;
        EXPECT_EQ(prepared.type, c.cable) << c.name;
    }
}

TEST_F(CablePreparation, ConnectedPinsGoToTheirIdleLevels)
{
    Set("QOREN Connected", "TRUE");
    Set("QOREN Active State", "HIGH");
    Set("TRST Connected", "TRUE");
    Set("Active State", "LOW");
    ASSERT_EQ(Prepare(), 1) << messages;
    EXPECT_EQ(fnGetqorPin() & 0x08, 0x08) << "QOREN high";
    EXPECT_EQ(fnGetqorPin() & 0x10, 0) << "TRST low";
    Set("DONE Connected", "TRUE"); // DONE shares the TRST line and holds it high
    ASSERT_EQ(Prepare(), 1) << messages;
    EXPECT_EQ(fnGetqorPin() & 0x10, 0x10);
    // PROG holds the QOREN line high, but a connected QOREN's level is set after it.
    Set("PROG Connected", "TRUE");
    Set("QOREN Active State", "LOW");
    ASSERT_EQ(Prepare(), 1) << messages;
    EXPECT_EQ(fnGetqorPin() & 0x08, 0) << "QOREN low over PROG";
}

TEST_F(CablePreparation, TheKeyFlagIsReadOnlyWhereTheStepperKeepsIt)
{
    Set("KeyPort", "TRUE");
    ASSERT_EQ(Prepare(), 1) << messages;
    EXPECT_FALSE(prepared.keyAttached) << "without the option no key is assumed";
    options.keyPortSetting = true;
    ASSERT_EQ(Prepare(), 1) << messages;
    EXPECT_TRUE(prepared.keyAttached);
    Set("KeyPort", "true"); // only "TRUE" counts
    ASSERT_EQ(Prepare(), 1) << messages;
    EXPECT_FALSE(prepared.keyAttached);
}

// Without the refusal (the STAPL stepper's runs) such a type prepares nothing.
TEST_F(CablePreparation, ALowerCaseOrSerialTypePreparesNothing)
{
    board->SetPlugged(false); // a cable test would fail
    for (const char* type : {"brenvok", "NARV Serial"}) {
        Set("Cable", type);
        EXPECT_EQ(Prepare(), 1) << type;
        EXPECT_EQ(messages, "") << type;
    }
}

// Where the stepper refuses a type that names no cable, it says so with the
// text as read and touches nothing; the cables it knows are prepared.
TEST_F(CablePreparation, ATypeNamingNoCableIsRefusedBeforeTheCableIsTouched)
{
    options.refusesUnknownType = true;
    fnSetCable("PELMOR");
    SetBit(0x08, 0);
    Set("QOREN Connected", "TRUE");
    Set("QOREN Active State", "HIGH");
    for (const char* type : {"brenvok", "NARV Serial", "CPU Parallel"}) {
        messages.clear();
        Set("Cable", type);
        EXPECT_EQ(Prepare(), kCableTypeUnknown) << type;
        EXPECT_EQ(messages, std::string("\r\nCable ") + type + " is not supported.\r\n");
        EXPECT_STREQ(fnGetCable(), "PELMOR") << type;
        EXPECT_EQ(fnGetqorPin() & 0x08, 0) << type << ": no pin was set";
    }
    messages.clear();
    Set("Cable", "SIM");
    EXPECT_EQ(Prepare(), 1) << messages;
    EXPECT_STREQ(fnGetCable(), "SIM");
    // No type at all is the parallel cable, tested where this computer has one.
    Set("Cable", "");
    Prepare();
    EXPECT_EQ(messages.find("is not supported"), std::string::npos) << messages;
    EXPECT_STREQ(fnGetCable(), "BRENVOK");
}

// Cancel in the wait for a cable another program holds is told as the
// user's stop, apart from a failure.
TEST_F(CablePreparation, ACancelledWaitIsToldAsTheUsersStop)
{
    cabletest::LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    int asked = 0;
    cablelink::CableWaitPrompt prompt;
    prompt.show = [&asked](const char*, const char*, const std::string&) {
        ++asked;
        return false; // Cancel
    };
    cablelink::Current().SetWaitPrompt(std::move(prompt));
    EXPECT_EQ(Prepare(), kCableWaitCancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages, "\r\nProcess aborted by user.\r\n");
}

} // namespace
