// The cable setup dialog's rules: the controls as the settings leave them,
// the pin coupling, the custom address, OK's stored keys and the
// auto-detection over the simulated station and parallel port.

#include <filesystem>
#include <fstream>

#include "cable/CableSetting.h"
#include "cable/CableSetupModel.h"
#include "cable/RecordingCableHost.h"
#include "cable/tests/CableFixture.h"
#include "cable/tests/LockHolder.h"
#include "platform/system/tests/ScopedEnv.h"
#include "sim/SimParallelPort.h"

namespace cabletest {
namespace {

using cablelink::CableSetupModel;
using Pin = CableSetupModel::Pin;

class CableSetup : public CableTest {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        // No parallel port of this machine is probed: the table lies here.
        host.logFile = LogPath("setup.log");
    }
    // Each call replaces the model, so a reference from an earlier call is dead afterwards, while
    // the host with its settings, boxes and logs carries over. The parport root has to be set
    // before Init and before any search, so that the table is looked up under the test's own path.
    CableSetupModel& Open(const std::string& preset = {})
    {
        model = std::make_unique<CableSetupModel>(host);
        model->SetParportRoot(LogPath("parport"));
        model->Init(preset);
        return *model;
    }
    // The station's FTDI boards: n copies of the default board.
    std::string Station(int n)
    {
        // The folder name carries the count, so stations of different sizes made by one test do
        // not mix their files. The files are numbered from zero, and the search reports the first
        // one as "board0".
        const std::filesystem::path folder = LogPath(("station" + std::to_string(n)).c_str());
        std::filesystem::create_directories(folder);
        for (int i = 0; i < n; ++i)
            std::ofstream(folder / ("board" + std::to_string(i) + ".json")) << sim::DefaultBoardText();
        return folder.string();
    }

    cablelink::RecordingCableHost host;
    std::unique_ptr<CableSetupModel> model;
};

// What a check box shows: its tick, and whether the user can change it. The two are independent,
// since a box may be shut and still ticked.
struct PinState {
    bool checked, enabled;
};

TEST_F(CableSetup, NoSettingsOpenOnTheDefaultPortWithTheUsbPinsOff)
{
    CableSetupModel& m = Open();
    EXPECT_EQ(m.cableBox.text, "BRENVOK");
    EXPECT_EQ(m.cableBox.items, (std::vector<std::string>{"BRENVOK", "PELMOR", "USB", "USB2", "SIM"}))
        << "the simulated board last";
    EXPECT_EQ(m.portBox.text, "0x0378");
    EXPECT_EQ(m.portBox.items, (std::vector<std::string>{"0x03BC", "0x0378", "0x0278"}));
    EXPECT_TRUE(m.portSetting.checked);
    EXPECT_FALSE(m.customAddressEnabled);
    EXPECT_TRUE(m.autoDetectEnabled);
    EXPECT_FALSE(m.pins[Pin::kDone].enabled);
    EXPECT_FALSE(m.pins[Pin::kInit].enabled);
    EXPECT_TRUE(m.pins[Pin::kTrst].enabled);
}

TEST_F(CableSetup, StoredKeysSetTheControls)
{
    // `cableSelection` is the entry's index in the cable list, where -1 means that the text
    // matches none. `custom` covers two controls at once: the custom port button is checked
    // exactly when the port box is disabled.
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        std::string cableText;
        int cableSelection;
        std::string portText;
        bool custom;
        std::string customAddress;
        bool autoDetect;
    };
    // A stored address outside the list goes to the custom field without its prefix, "0x2F8"
    // becoming "2F8", while the port box falls back to 0x0378. A serial name on a parallel cable
    // is dropped in favour of the same default and does not count as custom.
    const Case cases[] = {
        {"custom address", {{"Port", "0x2F8"}}, "BRENVOK", 0, "0x0378", true, "2F8", true},
        {"serial port on a parallel cable", {{"Port", "COM2"}, {"Cable", "BRENVOK"}}, "BRENVOK", 0, "0x0378", false, "",
         true},
        {"listed address", {{"Port", "0x0278"}, {"Cable", "PELMOR"}}, "PELMOR", 1, "0x0278", false, "", false},
        {"a type the list lacks", {{"Cable", "CPU Parallel"}}, "CPU Parallel", -1, "0x0378", false, "", false},
        {"the simulated board, listed last", {{"Cable", "SIM"}}, "SIM", 4, "0x0378", false, "", false},
    };
    for (const Case& c : cases) {
        host.settings = c.settings;
        CableSetupModel& m = Open();
        EXPECT_EQ(m.cableBox.text, c.cableText) << c.name;
        EXPECT_EQ(m.cableBox.selection, c.cableSelection) << c.name;
        EXPECT_EQ(m.portBox.text, c.portText) << c.name;
        EXPECT_EQ(m.customPort.checked, c.custom) << c.name;
        EXPECT_EQ(m.portBox.enabled, !c.custom) << c.name;
        EXPECT_EQ(m.customAddress, c.customAddress) << c.name;
        EXPECT_EQ(m.autoDetectEnabled, c.autoDetect) << c.name;
    }
}

TEST_F(CableSetup, QorenConnectedWithoutProgLeavesProgrammnOff)
{
    // Only qorEN is stored as connected, yet PROG must come up shut as well, because the two share
    // a line. The stored LOW selects one level button and has to leave the other clear.
    host.settings = {{"QOREN Connected", "TRUE"}, {"QOREN Active State", "LOW"}, {"PROG Connected", "FALSE"}};
    CableSetupModel& m = Open();
    EXPECT_TRUE(m.pins[Pin::kQoren].checked);
    EXPECT_TRUE(m.levels[CableSetupModel::kQorenLow].checked);
    EXPECT_FALSE(m.levels[CableSetupModel::kQorenHigh].checked);
    EXPECT_FALSE(m.pins[Pin::kProg].checked);
    EXPECT_FALSE(m.pins[Pin::kProg].enabled);
}

// DONE shares TRST's line and PROGRAMN qorEN's: each of a pair shuts the other.
TEST_F(CableSetup, CoupledPinsExcludeEachOther)
{
    // `own` is the state expected of the pin acted upon, `partner` that of the pin on the same
    // line.
    struct Step {
        const char* action;
        std::function<void(CableSetupModel&)> act;
        Pin pin;
        PinState own;
        Pin other;
        PinState partner;
    };
    // For TRST and qorEN the test flips the tick first and then reports the click, since those
    // handlers read the new state. DoneClicked and ProgClicked change the tick themselves, so
    // their steps call the handler alone.
    const auto tick = [](Pin p) {
        return [p](CableSetupModel& m) {
            m.pins[p].checked = !m.pins[p].checked;
            p == Pin::kTrst ? m.TrstClicked() : m.QorenClicked();
        };
    };
    // The steps run in this order on one model, and each starts from what the one before left.
    // TRST has to be cleared before DONE can be clicked, and qorEN before PROGRAMN; a step moved
    // elsewhere would meet a shut box.
    const Step steps[] = {
        {"TRST ticked", tick(Pin::kTrst), Pin::kTrst, {true, true}, Pin::kDone, {false, false}},
        {"TRST cleared", tick(Pin::kTrst), Pin::kTrst, {false, true}, Pin::kDone, {false, true}},
        {"DONE clicked", [](CableSetupModel& m) { m.DoneClicked(); }, Pin::kDone, {true, true}, Pin::kTrst,
         {false, false}},
        {"DONE clicked again", [](CableSetupModel& m) { m.DoneClicked(); }, Pin::kDone, {false, true}, Pin::kTrst,
         {false, true}},
        {"qorEN ticked", tick(Pin::kQoren), Pin::kQoren, {true, true}, Pin::kProg, {false, false}},
        {"qorEN cleared", tick(Pin::kQoren), Pin::kQoren, {false, true}, Pin::kProg, {false, true}},
        {"PROGRAMN clicked", [](CableSetupModel& m) { m.ProgClicked(); }, Pin::kProg, {true, true}, Pin::kQoren,
         {false, false}},
    };
    CableSetupModel& m = Open();
    for (const Step& s : steps) {
        s.act(m);
        EXPECT_EQ(m.pins[s.pin].checked, s.own.checked) << s.action;
        EXPECT_EQ(m.pins[s.pin].enabled, s.own.enabled) << s.action;
        EXPECT_EQ(m.pins[s.other].checked, s.partner.checked) << s.action;
        EXPECT_EQ(m.pins[s.other].enabled, s.partner.enabled) << s.action;
    }
    // A newly ticked TRST starts high, a newly ticked qorEN low.
    m.ProgClicked();
    // The last step of the table left PROGRAMN ticked, so it was clicked off just above. Otherwise
    // qorEN would still be shut here.
    m.pins[Pin::kQoren].checked = true;
    m.QorenClicked();
    EXPECT_TRUE(m.levels[CableSetupModel::kQorenLow].checked);
    m.pins[Pin::kTrst].checked = true;
    m.TrstClicked();
    EXPECT_TRUE(m.levels[CableSetupModel::kTrstHigh].checked);
}

TEST_F(CableSetup, TheCustomAddressKeepsHexadecimalDigitsOnly)
{
    // The text is cut at the first character that is no hexadecimal digit, and what follows is
    // lost: "37G8" gives "37" and not "378". In the same way "0x378" keeps just the zero before
    // the x. At most ten digits remain, and the case of the letters is kept.
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {{"37G8", "37"}, {"2f8", "2f8"}, {"0x378", "0"}, {"12345678901", "1234567890"}, {"", ""}};
    CableSetupModel& m = Open();
    for (const Case& c : cases)
        EXPECT_EQ(m.CustomAddressTyped(c.typed), c.kept) << c.typed;
}

TEST_F(CableSetup, TheSimulatedBoardChosenFromTheListSitsOnTheParallelPortAndIsStored)
{
    host.settings = {{"Cable", "USB"}};
    CableSetupModel& m = Open();
    // Entry 4 of the cable list is SIM. The dialog opened on USB, so the port box has to be filled
    // again with the three parallel addresses, and the default 0x0378 is what OK then stores.
    m.CableTypeChosen(4);
    EXPECT_EQ(m.cableBox.text, "SIM");
    EXPECT_EQ(m.portBox.items, (std::vector<std::string>{"0x03BC", "0x0378", "0x0278"}));
    ASSERT_EQ(m.Ok(), CableSetupModel::Ending::kOk);
    EXPECT_EQ(host.settings.at("Cable"), "SIM");
    EXPECT_EQ(host.settings.at("Port"), "0x0378");
}

TEST_F(CableSetup, OkStoresTheKeysOfATypedCableWithoutTouchingTheEngine)
{
    // The engine starts on a cable other than the one typed below, so that a change made by OK
    // would show.
    fnSetCable("PELMOR");
    CableSetupModel& m = Open();
    m.SetCableText("SIM");
    m.pins[Pin::kTrst].checked = true;
    m.TrstClicked();
    // Ticking TRST has just selected the high level, so the low one must be chosen after it. In
    // the opposite order the tick would set it back to high.
    m.LevelClicked(CableSetupModel::kTrstLow);
    ASSERT_EQ(m.Ok(), CableSetupModel::Ending::kOk);
    EXPECT_STREQ(fnGetCable(), "PELMOR");
    // The whole map is compared, so surplus keys fail too. "QOREN Active State" is absent because
    // qorEN is not connected, whereas each pin stores its own TRUE or FALSE either way.
    const std::map<std::string, std::string> expected = {
        {"Cable", "SIM"},          {"Port", "0x0378"},          {"TRST Connected", "TRUE"},
        {"Active State", "LOW"},   {"QOREN Connected", "FALSE"}, {"PROG Connected", "FALSE"},
        {"DONE Connected", "FALSE"}, {"INIT Connected", "FALSE"}};
    EXPECT_EQ(host.settings, expected);
    EXPECT_EQ(m.m_bTRSTActiveHigh, 0);
    EXPECT_EQ(m.m_strCable, "SIM");
}

TEST_F(CableSetup, TheCustomAddressIsStoredAsTypedAndAnEmptyOneRefused)
{
    host.settings = {{"Port", "0x2F8"}, {"Cable", "NARV Serial"}};
    CableSetupModel& m = Open();
    // "NARV Serial" is none of the list's entries, and such a text is stored as it stands. The
    // port comes from the custom field, which shows "2F8" without a prefix, and OK writes it back
    // as "0x2F8".
    m.SetCableText("NARV Serial");
    ASSERT_EQ(m.Ok(), CableSetupModel::Ending::kOk);
    EXPECT_EQ(host.settings["Port"], "0x2F8");
    EXPECT_EQ(host.settings["Cable"], "NARV Serial");

    host.settings = {};
    // The first model is gone after this call, so `m` must not be used below. The host keeps its
    // boxes, and the count of one checked later therefore also says that the first OK raised none.
    CableSetupModel& again = Open();
    again.CustomPortClicked();
    EXPECT_FALSE(again.autoDetectEnabled);
    EXPECT_EQ(again.Ok(), CableSetupModel::Ending::kStayOpen);
    EXPECT_TRUE(host.settings.empty()) << "nothing stored";
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("custom port address"), std::string::npos);
}

TEST_F(CableSetup, OkOnTheBrenvokCableSetsTheEnginePortsAndLogsTheChoice)
{
    CableSetupModel& m = Open();
    // Entry 2 of the port box is 0x0278. OK gives the engine that address as output port and the
    // next one, 0x279, as input port.
    m.PortChosen(2);
    ASSERT_EQ(m.Ok(), CableSetupModel::Ending::kOk);
    EXPECT_STREQ(fnGetCable(), "BRENVOK");
    EXPECT_EQ(fnGetOutputPort(), 0x278);
    EXPECT_EQ(fnGetInputPort(), 0x279);
    EXPECT_EQ(host.Joined(host.logs), "\r\nBrenvok cable selected.\r\n\r\n");
    EXPECT_EQ(host.settings["Port"], "0x0278");
}

TEST_F(CableSetup, UsbWithoutACableListsOnlyTheFirstNameAndStaysOpenAtOk)
{
    // Both USB buses are emptied, and the wait limit of zero below turns locking off, so the
    // failure at OK can come from the missing cable and not from a lock.
    FtdiBus().SetChannels({});
    EzUsbBus().SetCableCount(0);
    fnSetCable("SIM");
    fnSetMaxMutexDelay(0);
    host.settings = {{"Cable", "USB"}};
    CableSetupModel& m = Open();
    EXPECT_EQ(m.portBox.items, std::vector<std::string>{"EzUSB-0"});
    EXPECT_TRUE(m.pins[Pin::kDone].enabled);
    // The settings were needed for opening on USB. They are emptied now, so that anything found in
    // them after OK must have been written by OK.
    host.settings.clear();
    EXPECT_EQ(m.Ok(), CableSetupModel::Ending::kStayOpen);
    EXPECT_TRUE(host.settings.empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    // Only the start of the box is compared: the driver text's first line followed by the cause.
    // Whatever advice comes after it is left open.
    EXPECT_EQ(host.boxes[0].rfind("Failed to Load BVK Windows USB Driver.\r\n\r\nNo EZ-USB cable is attached to this "
                                  "computer.\r\n",
                                  0),
              0u)
        << host.boxes[0];
}

TEST_F(CableSetup, ChoosingUsbEnablesAutoDetectAndListsTheCables)
{
    host.settings = {{"Cable", "PELMOR"}};
    CableSetupModel& m = Open();
    EXPECT_FALSE(m.autoDetectEnabled);
    // The numbers are entries of the cable list: 2 is USB, 3 is USB2 and 0 is BRENVOK. Going
    // through them in turn shows that the port names, the custom button and the pins follow each
    // change and come back on the return to a parallel cable.
    m.CableTypeChosen(2);
    EXPECT_TRUE(m.autoDetectEnabled);
    EXPECT_EQ(m.portBox.text.rfind("EzUSB-", 0), 0u);
    EXPECT_FALSE(m.customPort.enabled);
    m.CableTypeChosen(3);
    for (int p = 0; p < CableSetupModel::kPinCount; ++p)
        EXPECT_FALSE(m.pins[p].enabled) << p;
    m.CableTypeChosen(0);
    EXPECT_EQ(m.portBox.text, "0x0378");
    EXPECT_TRUE(m.customPort.enabled);
}

// The station's FTDI boards are what the search finds: none, one at once,
// or several offered in the list.
TEST_F(CableSetup, AutoDetectFindsTheStationsBoards)
{
    // The three counts take different paths: none raises a box and restores the engine, one is
    // taken without asking, two go through the callback.
    for (int n : {0, 1, 2}) {
        platform::test::ScopedEnv station("TARKON_SIM_STATION", Station(n).c_str());
        host.boxes.clear();
        host.logs.clear();
        // The engine outlives the round and may still be on the cable the last search found.
        // Setting the cable and port again gives every round a known state to return to.
        fnSetCable("PELMOR");
        fnSetOutputPort(0x278);
        CableSetupModel& m = Open();
        std::vector<CCableDetected> offered;
        // The callback plays the user's choice in the list: it takes the last cable and returns
        // true to accept it. With two boards that is FTUSB-1, which differs from the first entry
        // and so proves that the choice is used.
        m.AutoDetect([&](const std::vector<CCableDetected>& cables, std::string& type, std::string& port) {
            offered = cables;
            type = cables.back().GetCableType();
            port = cables.back().GetPortSetting();
            return true;
        });
        EXPECT_EQ(m.Cables().size(), static_cast<std::size_t>(n));
        if (n == 0) {
            EXPECT_EQ(host.boxes.size(), 1u);
            EXPECT_STREQ(fnGetCable(), "PELMOR") << "the engine's cable comes back";
            EXPECT_EQ(fnGetOutputPort(), 0x278);
            EXPECT_NE(host.Joined(host.logs).find("\r\nNo Board with FTDI USB Host Chip Detected.\r\n"),
                      std::string::npos);
            // The checks below read the first detected cable, which does not exist when the
            // station is empty.
            continue;
        }
        // With one board the callback is not called, so `offered` keeps its initial zero entries
        // although one cable was found.
        EXPECT_EQ(offered.size(), n == 2 ? 2u : 0u);
        EXPECT_EQ(m.cableBox.text, "USB2");
        EXPECT_EQ(m.portBox.text, n == 2 ? "FTUSB-1" : "FTUSB-0");
        EXPECT_EQ(m.Cables()[0].GetCableType(), std::string("USB2"));
        EXPECT_NE(std::string(m.Cables()[0].GetDescription()).find("Serial board0"), std::string::npos)
            << m.Cables()[0].GetDescription();
        EXPECT_NE(host.Joined(host.logs).find("\r\nBoard with FTDI USB Host Chip Detected.\r\n"), std::string::npos);
    }
}

TEST_F(CableSetup, AParallelCableAnsweringWithThePowerOffCounts)
{
    board->SetPowered(false);
    sim::AttachToLptGate(board, 0);
    CableSetupModel& m = Open();
    // A single find is taken without a choice, so no callback is needed. The record below has the
    // same cable and port as one from a powered board would, with an empty description.
    m.AutoDetect({});
    ASSERT_EQ(m.Cables().size(), 1u);
    EXPECT_EQ(m.Cables()[0], CCableDetected("BRENVOK", "0x0378", ""));
    EXPECT_EQ(m.cableBox.text, "BRENVOK");
    EXPECT_EQ(m.portBox.text, "0x0378");
}

// Nothing answers on an ECP port; once in SPP mode the cable may.
TEST_F(CableSetup, AnEcpPortIsSwitchedToSppWhenNothingAnswers)
{
    for (const bool answersInSpp : {true, false}) {
        // Engine, gate and host records are all renewed, because the first round switches the port
        // to SPP and stores the mode keys. The second round would otherwise start with the results
        // of the first.
        NewEngine();
        platform::LptGateReset();
        host.boxes.clear();
        host.questions.clear();
        host.settings.clear();
        board->Cable().ecr = 0x75; // ECP mode
        // The cable is unplugged at first, so the probe in ECP mode finds nothing and the dialog
        // comes to its question.
        board->SetPlugged(false);
        sim::AttachToLptGate(board, 0);
        host.answers = {true, false}; // switch: yes; restore at the end: no
        // This runs when the dialog puts its question, which is between the failed first probe and
        // the one in SPP mode. Plugging the cable in at that moment imitates a cable that answers
        // in SPP only.
        host.asked = [&](const std::string&) { board->SetPlugged(answersInSpp); };
        CableSetupModel& m = Open();
        m.AutoDetect({});
        EXPECT_NE(host.questions[0].find("address 0x378 is \"ECP\" mode"), std::string::npos) << host.questions[0];
        if (!answersInSpp) {
            ASSERT_EQ(host.boxes.size(), 1u);
            EXPECT_NE(host.boxes[0].find("Still no qorDOWNLOAD cable detected at the default LPT port address 0x378"),
                      std::string::npos)
                << host.boxes[0];
            EXPECT_TRUE(m.Cables().empty());
            EXPECT_EQ(host.settings.count("LPT Mode"), 0u);
            // Without a cable no mode key is stored and the question about restoring is not
            // reached, so the checks that follow hold for the successful round alone.
            continue;
        }
        ASSERT_EQ(host.questions.size(), 2u);
        EXPECT_EQ(host.settings["LPT Mode"], "SPP");
        EXPECT_EQ(host.settings["Original LPT Mode"], "ECP");
        // The second prepared answer was no, which is stored as FALSE next to the original mode
        // and logged as "Answer: No".
        EXPECT_EQ(host.settings["Restore LPT Mode"], "FALSE");
        ASSERT_EQ(m.Cables().size(), 1u);
        EXPECT_STREQ(m.Cables()[0].GetPortSetting(), "0x0378");
        EXPECT_EQ(m.portBox.text, "0x0378") << "the record names the port as the box does";
        EXPECT_NE(host.Joined(host.logs).find("   Answer: No\r\n\r\n"), std::string::npos);
    }
}

// Another process holds the parallel cable and the user stops the wait for
// it: the search ends there; Tarkon's engine gets its cable and ports back,
// the steppers' stays on the stopped probe.
TEST_F(CableSetup, AStoppedWaitForTheParallelCableEndsTheSearch)
{
    struct Case {
        const char* name;
        bool stepper;
        const char* cable;
        unsigned short port;
    };
    const Case cases[] = {{"tarkon", false, "PELMOR", 0x278}, {"stepper", true, "BRENVOK", 0x378}};
    // The holder is made once, outside the loop, so the cable stays taken for both variants. A
    // long hold keeps the result from depending on how quickly the cases run.
    LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    sim::AttachToLptGate(board, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        cablelink::CableWaitPrompt prompt;
        // The comma expression counts the question and then answers false, which stops the wait.
        // The count of one below shows that the search does not go on to ask again at the other
        // parallel addresses.
        prompt.show = [&asked](const char*, const char*, const std::string&) { return ++asked, false; };
        Engine().SetWaitPrompt(std::move(prompt));
        host.messages.clear();
        host.boxes.clear();
        fnSetCable("PELMOR");
        fnSetOutputPort(0x278);
        model = c.stepper ? std::make_unique<CableSetupModel>(host, cablelink::StepperCableVariant())
                          : std::make_unique<CableSetupModel>(host);
        model->SetParportRoot(LogPath("parport"));
        model->Init();
        model->AutoDetect({});
        EXPECT_EQ(asked, 1) << "one question, at the first parallel address";
        // The two variants tell the user in different places: the stepper raises a box, the other
        // writes a message. The words are the same.
        const std::vector<std::string>& told = c.stepper ? host.boxes : host.messages;
        EXPECT_EQ(told, std::vector<std::string>{"\r\n\tProcess aborted by user.\r\n"});
        EXPECT_TRUE(model->Cables().empty());
        EXPECT_STREQ(fnGetCable(), c.cable);
        EXPECT_EQ(fnGetOutputPort(), c.port);
    }
}

TEST_F(CableSetup, TheLptBaseComesFromTheParportTable)
{
    const std::filesystem::path root = LogPath("parport");
    std::filesystem::create_directories(root / "parport0");
    std::filesystem::create_directories(root / "parport1");
    // The table holds decimal numbers, and the first of the line is the base: 888 is 0x378, and
    // 632 in the second file is 0x278. The number after the tab must not enter the result.
    std::ofstream(root / "parport0" / "base-addr") << "888\t1912\n";
    std::ofstream(root / "parport1" / "base-addr") << "632\t1656\n";
    CableSetupModel& m = Open();
    // LPT numbers start at one and the kernel's directories at zero, so 1 reads parport0 and 2
    // reads parport1. Number 3 has no directory here and gives -1, as do 0 and 4, which lie
    // outside the three ports.
    EXPECT_EQ(m.GetLptBaseAddress(1), 0x378);
    EXPECT_EQ(m.GetLptBaseAddress(2), 0x278);
    EXPECT_EQ(m.GetLptBaseAddress(3), -1);
    EXPECT_EQ(m.GetLptBaseAddress(0), -1);
    EXPECT_EQ(m.GetLptBaseAddress(4), -1);
}

// The steppers' dialog: no custom port or INITN, the key box, its own
// pin rules, checks and reports at OK and a quieter search.
class StepperSetup : public CableSetup {
protected:
    // The model is replaced as in Open, with the stepper variant passed in, and the earlier
    // reference dies with it.
    CableSetupModel& OpenStepper()
    {
        model = std::make_unique<CableSetupModel>(host, cablelink::StepperCableVariant());
        model->Init();
        return *model;
    }
};

TEST_F(StepperSetup, StoredKeysSetTheControls)
{
    // `pins` is read by position, so its order must stay that of the `order` array in the loop
    // below.
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        int stations; // FTDI boards attached
        std::string cableText;
        std::string portText;
        std::vector<std::string> ports;
        std::vector<PinState> pins; // TRST, qorEN, PROG, DONE
        bool keyPort;
    };
    const std::vector<std::string> parallel = {"0x03BC", "0x0378", "0x0278"};
    // `off` is a box without a tick that can be clicked; `shut` is one without a tick that cannot.
    const PinState off{false, true}, shut{false, false};
    // Three rules show in the rows. USB2 shuts all four pins and even drops a stored TRST tick.
    // Where both qorEN and PROG are stored as connected, PROG keeps the line and qorEN loses its
    // tick. A port outside the list stays in the box as text, unlike in the other dialog, which
    // moves it to a custom field.
    const Case cases[] = {
        {"nothing stored", {}, 0, "BRENVOK", "0x0378", parallel, {off, off, off, shut}, false},
        {"second of two FTDI boards",
         {{"Cable", "USB2"}, {"Port", "FTUSB-1"}, {"TRST Connected", "TRUE"}},
         2,
         "USB2",
         "FTUSB-1",
         {"FTUSB-0", "FTUSB-1"},
         {shut, shut, shut, shut},
         false},
        {"USB with no cable answering", {{"Cable", "USB"}}, 0, "USB", "EzUSB-0", {"EzUSB-0"}, {off, off, off, off},
         false},
        {"PROG read after qorEN wins",
         {{"PROG Connected", "TRUE"}, {"QOREN Connected", "TRUE"}, {"KeyPort", "TRUE"}},
         0,
         "BRENVOK",
         "0x0378",
         parallel,
         {off, shut, {true, true}, shut},
         true},
        {"a port none of the three, kept as typed", {{"Port", "0x2F8"}, {"Cable", "SIM"}}, 0, "SIM", "0x2F8",
         parallel, {off, off, off, shut}, false},
        {"a USB cable's name on the parallel cable", {{"Port", "EzUSB-1"}, {"Cable", "BRENVOK"}}, 0, "BRENVOK",
         "EzUSB-1", parallel, {off, off, off, shut}, false},
    };
    // With both buses empty, the boards of a row come from its station folder and from nowhere
    // else.
    FtdiBus().SetChannels({});
    EzUsbBus().SetCableCount(0);
    for (const Case& c : cases) {
        platform::test::ScopedEnv station("TARKON_SIM_STATION", c.stations ? Station(c.stations).c_str() : nullptr);
        host.settings = c.settings;
        CableSetupModel& m = OpenStepper();
        EXPECT_EQ(m.cableBox.text, c.cableText) << c.name;
        EXPECT_EQ(m.portBox.text, c.portText) << c.name;
        EXPECT_EQ(m.portBox.items, c.ports) << c.name;
        if (std::find(c.ports.begin(), c.ports.end(), c.portText) == c.ports.end())
            EXPECT_EQ(m.portBox.selection, -1) << c.name << ": a text of none of the entries selects none";
        EXPECT_TRUE(m.autoDetectEnabled) << c.name << ": enabled whatever the cable";
        EXPECT_EQ(m.keyPort.checked, c.keyPort) << c.name;
        const Pin order[] = {Pin::kTrst, Pin::kQoren, Pin::kProg, Pin::kDone};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m.pins[order[i]].checked, c.pins[i].checked) << c.name << " pin " << i;
            EXPECT_EQ(m.pins[order[i]].enabled, c.pins[i].enabled) << c.name << " pin " << i;
        }
        // In these rows the level buttons stay shut even where a pin is ticked, as PROG is in one
        // of them.
        for (int l = 0; l < CableSetupModel::kLevelCount; ++l)
            EXPECT_FALSE(m.levels[l].enabled) << c.name << " level " << l;
    }
}

// Only PROG and DONE shut their partners; a cable change keeps the ticks
// and gives a box back unless its partner is ticked.
TEST_F(StepperSetup, PinsKeepTheirTicksAcrossCableChanges)
{
    CableSetupModel& m = OpenStepper();
    m.pins[Pin::kTrst].checked = true;
    m.TrstClicked();
    EXPECT_TRUE(m.levels[CableSetupModel::kTrstHigh].checked);
    EXPECT_FALSE(m.pins[Pin::kDone].enabled) << "DONE is the USB cable's only";
    // Entry 2 is USB, where DONE becomes available although TRST is ticked. In the other dialog
    // that tick would keep DONE shut.
    m.CableTypeChosen(2);
    EXPECT_TRUE(m.pins[Pin::kDone].enabled);
    EXPECT_TRUE(m.pins[Pin::kTrst].checked) << "a tick survives the change";
    m.ProgClicked();
    EXPECT_FALSE(m.pins[Pin::kQoren].enabled);
    EXPECT_FALSE(m.levels[CableSetupModel::kQorenLow].enabled);
    // Entry 3 is USB2, which shuts the pins. TRST loses its tick on the way but PROG does not, and
    // this difference decides what the return to BRENVOK shows.
    m.CableTypeChosen(3);
    EXPECT_FALSE(m.pins[Pin::kTrst].checked);
    EXPECT_TRUE(m.pins[Pin::kProg].checked) << "PROG's tick stays, shut";
    EXPECT_FALSE(m.pins[Pin::kProg].enabled);
    // Back on BRENVOK the boxes open again except two: qorEN, whose partner PROG kept its tick
    // through USB2, and DONE, which the parallel cable does not offer.
    m.CableTypeChosen(0);
    EXPECT_TRUE(m.pins[Pin::kTrst].enabled);
    EXPECT_TRUE(m.pins[Pin::kProg].enabled);
    EXPECT_FALSE(m.pins[Pin::kQoren].enabled) << "PROG still holds the line";
    EXPECT_FALSE(m.pins[Pin::kDone].enabled);
    // The second click takes PROG's tick away and frees the line for qorEN.
    m.ProgClicked();
    EXPECT_TRUE(m.pins[Pin::kQoren].enabled);
    EXPECT_FALSE(m.levels[CableSetupModel::kQorenHigh].enabled) << "its levels wait for the tick";
    m.CableTypeChosen(1);
    EXPECT_FALSE(m.autoDetectEnabled);
    m.CableTypeChosen(0);
    EXPECT_TRUE(m.autoDetectEnabled);
}

TEST_F(StepperSetup, OkReportsWhatItFoundAndStoresOrStaysOpen)
{
    // `report` is the start of the expected box, so the rows need not repeat the advice that
    // follows it. `closes` says whether OK ends the dialog and stores the settings.
    struct Case {
        const char* name;
        std::string cable;
        bool closes;
        std::string report; // empty: none
    };
    // A missing parallel cable is reported but does not keep the dialog open, while a USB driver
    // that fails does. The typed name matches no known cable, so nothing is checked and nothing
    // reported.
    const Case cases[] = {
        {"BRENVOK without a cable", "BRENVOK", true, "qorDOWNLOAD cable not detected on parallel port"},
        // The port box still names the parallel port: no USB cable's name.
        {"USB whose driver fails", "USB", false,
         "Failed to Load BVK Windows USB Driver.\r\n\r\nThe USB cable name \"0x0378\" has no cable number"},
        {"USB2 without a board", "USB2", false,
         "Failed to Load FTDI USB Driver.\r\n\r\nThe USB cable name \"0x0378\" has no cable number"},
        {"a typed cable, trimmed", "  CPU Parallel ", true, ""},
    };
    FtdiBus().SetChannels({});
    EzUsbBus().SetCableCount(0);
    // A limit of zero turns cable locking off, so no row can be held up by a lock.
    fnSetMaxMutexDelay(0);
    for (const Case& c : cases) {
        host.settings.clear();
        host.boxes.clear();
        host.messages.clear();
        CableSetupModel& m = OpenStepper();
        // The text is set as if typed, without the list's handler, and so the port box keeps
        // 0x0378. That is why the two USB rows complain about a name without a cable number.
        m.SetCableText(c.cable);
        m.keyPort.checked = true;
        const CableSetupModel::Ending ending = m.Ok();
        EXPECT_EQ(ending == CableSetupModel::Ending::kOk, c.closes) << c.name;
        if (c.report.empty()) {
            EXPECT_TRUE(host.boxes.empty()) << c.name;
        } else {
            ASSERT_EQ(host.boxes.size(), 1u) << c.name;
            EXPECT_EQ(host.boxes[0].rfind(c.report, 0), 0u) << c.name << ": " << host.boxes[0];
            EXPECT_EQ(host.messages, host.boxes) << c.name << ": boxed and logged";
        }
        if (!c.closes) {
            EXPECT_TRUE(host.settings.empty()) << c.name;
            continue;
        }
        // Only the BRENVOK row and the typed cable get this far. The latter was entered as "  CPU
        // Parallel " and must be stored without the blanks around it.
        EXPECT_EQ(host.settings["Cable"], c.cable == "BRENVOK" ? "BRENVOK" : "CPU Parallel") << c.name;
        EXPECT_EQ(host.settings["Port"], "0x0378") << c.name;
        EXPECT_EQ(host.settings["KeyPort"], "TRUE") << c.name;
        EXPECT_EQ(host.settings.count("INIT Connected"), 0u) << c.name;
    }
}

// OK with nothing touched stores the port as it was, also one that is none
// of the box's entries.
TEST_F(StepperSetup, AnUntouchedOkKeepsAPortOfNoneOfTheEntries)
{
    // The three texts cover an address with a prefix, one without and a USB name on a parallel
    // cable. Each has to come back exactly as stored: "3F8" gains no 0x and no leading zero.
    for (const char* port : {"0x2F8", "3F8", "EzUSB-1"}) {
        host.settings = {{"Port", port}, {"Cable", "SIM"}};
        CableSetupModel& m = OpenStepper();
        ASSERT_EQ(m.Ok(), CableSetupModel::Ending::kOk) << port;
        EXPECT_EQ(host.settings["Port"], port);
        EXPECT_EQ(host.settings["Cable"], "SIM");
    }
}

// The simulated cable on the first port: found there, its power asked,
// then the chosen address tried.
TEST_F(StepperSetup, OkOnTheParallelCableTellsTheChosenAddressAndThePower)
{
    // `report` is compared with all boxes joined, so an empty one means that no box may appear.
    struct Case {
        const char* name;
        bool powered;
        int port; // entry of the port box
        std::string report;
    };
    // The cable sits on the first port, 0x378, which is entry 1 of the box. Choosing entry 2
    // leaves it powered but unreachable at 0x0278, so the report names that address. OK still
    // closes in each row and stores the chosen port.
    const Case cases[] = {
        {"power off", false, 1, "qorDOWNLOAD cable detected on parallel port.\r\nHowever, the board power is not ON.\r\n"},
        {"another address", true, 2, "qorDOWNLOAD cable not detected on parallel port address 0x0278.\r\n"},
        {"the cable's own address", true, 1, ""},
    };
    for (const Case& c : cases) {
        // The previous row's board is attached to the gate and its port is set in the engine. Both
        // are renewed so that each row is judged on its own cable.
        NewEngine();
        platform::LptGateReset();
        board->SetPowered(c.powered);
        sim::AttachToLptGate(board, 0);
        host.boxes.clear();
        host.settings.clear();
        CableSetupModel& m = OpenStepper();
        m.PortChosen(c.port);
        ASSERT_EQ(m.Ok(), CableSetupModel::Ending::kOk) << c.name;
        EXPECT_EQ(host.Joined(host.boxes), c.report) << c.name;
        EXPECT_EQ(host.settings["Port"], m.portBox.items[static_cast<std::size_t>(c.port)]) << c.name;
    }
}

// OK leaves the side pins' levels in the engine's pin image (the parallel
// cable's bits are the pin codes) without driving them.
TEST_F(StepperSetup, OkLeavesTheSidePinsInThePinImage)
{
    // `image` is the low byte of the engine's pin image expected after OK.
    struct Case {
        const char* name;
        bool trst, trstHigh, qoren, qorenHigh, prog;
        unsigned short image;
    };
    // TRST contributes 0x10 and the line shared by qorEN and PROG 0x08, each only when high. In
    // the first row TRST is high and qorEN low, which gives 0x10 + 0 = 0x10. A pin that is low and
    // one that is not connected look the same here.
    const Case cases[] = {
        {"TRST high, qorEN low", true, true, true, false, false, 0x10},
        {"TRST low, qorEN high", true, false, true, true, false, 0x08},
        {"PROG drives qorEN's line high", false, false, false, false, true, 0x08},
        {"nothing connected", false, false, false, false, false, 0x00},
    };
    for (const Case& c : cases) {
        SetBit(kPinTdi, 1); // a level left from before is cleared
        host.settings.clear();
        CableSetupModel& m = OpenStepper();
        if (c.trst) {
            m.pins[Pin::kTrst].checked = true;
            // The click has to come before the level: ticking selects a default level, and the
            // level chosen afterwards replaces it. The qorEN branch below follows the same order.
            m.TrstClicked();
            m.LevelClicked(c.trstHigh ? CableSetupModel::kTrstHigh : CableSetupModel::kTrstLow);
        }
        if (c.qoren) {
            m.pins[Pin::kQoren].checked = true;
            m.QorenClicked();
            m.LevelClicked(c.qorenHigh ? CableSetupModel::kQorenHigh : CableSetupModel::kQorenLow);
        }
        if (c.prog)
            m.ProgClicked();
        ASSERT_EQ(m.Ok(), CableSetupModel::Ending::kOk) << c.name;
        EXPECT_EQ(fnGetqorPin() & 0xFF, c.image) << c.name;
        // Reading a missing key through the brackets yields an empty string, so "" stands for a
        // level that was not stored. The read also inserts the key, which is harmless here because
        // the next check counts a different one.
        EXPECT_EQ(host.settings["Active State"], c.trst ? (c.trstHigh ? "HIGH" : "LOW") : "") << c.name;
        EXPECT_EQ(host.settings.count("QOREN Active State"), c.qoren ? 1u : 0u) << c.name;
    }
}

// A wait for a cable that another program holds, stopped by the user, and
// a USB cable on an unpowered board: told; a USB cable keeps the dialog
// open with nothing stored, the parallel cable stores and closes.
TEST_F(StepperSetup, AStoppedWaitOrAnUnpoweredUsbBoardAtOk)
{
    struct Case {
        const char* name;
        const char* cable;
        const char* heldLock; // null: nobody holds the cable
        bool powered, closes;
        std::string report;
    };
    // The rows separate the two reasons. In the first nobody holds the cable but the board has no
    // power; in the others the board is powered and the wait is refused. The parallel row is the
    // one that closes in spite of its report.
    const Case cases[] = {
        {"USB, board off", "USB", nullptr, false, false,
         "qorDOWNLOAD cable detected on USB Port.\r\nHowever, the board power is not turned ON.\r\n"},
        {"USB held", "USB", "EzUSB-0", true, false, "\r\nProcess aborted by user.\r\n"},
        {"BRENVOK held", "BRENVOK", "CableLinkParallel", true, true, "\r\nProcess aborted by user.\r\n"},
    };
    EzUsbBus().SetCableCount(1);
    host.programDirectory.clear(); // no firmware to load into the cable
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->SetPowered(c.powered);
        sim::AttachToLptGate(board, 0);
        // The holder belongs to the round and is destroyed at its end, so the next row meets that
        // lock free again. A row without a lock name leaves the pointer empty.
        std::unique_ptr<LockHolder> other;
        if (c.heldLock) {
            other = std::make_unique<LockHolder>(c.heldLock, 60000);
            ASSERT_TRUE(other->Holding());
        }
        cablelink::CableWaitPrompt prompt;
        prompt.show = [](const char*, const char*, const std::string&) { return false; };
        Engine().SetWaitPrompt(std::move(prompt));
        host.settings = {{"Cable", c.cable}};
        host.boxes.clear();
        host.messages.clear();
        CableSetupModel& m = OpenStepper();
        // The setting was there to open the dialog on the row's cable. With it removed, an empty
        // map after OK means that nothing was stored.
        host.settings.clear();
        EXPECT_EQ(m.Ok() == CableSetupModel::Ending::kOk, c.closes);
        EXPECT_EQ(host.boxes, std::vector<std::string>{c.report});
        EXPECT_EQ(host.messages, host.boxes) << "boxed and logged";
        EXPECT_EQ(host.settings.empty(), !c.closes);
        EXPECT_FALSE(fnGetUSBSupport()) << "no cable left open";
    }
}

TEST_F(StepperSetup, AutoDetectOnAStationOfTwoOffersBothBoards)
{
    platform::test::ScopedEnv station("TARKON_SIM_STATION", Station(2).c_str());
    CableSetupModel& m = OpenStepper();
    std::vector<CCableDetected> offered;
    m.AutoDetect([&](const std::vector<CCableDetected>& cables, std::string& type, std::string& port) {
        offered = cables;
        type = "USB2";
        // The lower-case name has to find the entry "FTUSB-1", and the box then shows the entry's
        // spelling. OK stores that spelling too, not the text given here.
        port = "ftusb-1"; // the port box is searched without regard to case
        return true;
    });
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_STREQ(offered[0].GetPortSetting(), "FTUSB-0");
    EXPECT_STREQ(offered[1].GetPortSetting(), "FTUSB-1");
    EXPECT_EQ(m.cableBox.text, "USB2");
    EXPECT_EQ(m.portBox.text, "FTUSB-1");
    ASSERT_EQ(m.Ok(), CableSetupModel::Ending::kOk);
    EXPECT_EQ(host.settings["Cable"], "USB2");
    EXPECT_EQ(host.settings["Port"], "FTUSB-1");
}

// One EZ-USB cable and nothing else: taken at once, no list; the port box
// offers the USB names and shows the cable's.
TEST_F(StepperSetup, AutoDetectTakesTheOneUsbCableWithoutAList)
{
    EzUsbBus().SetCableCount(1);
    host.programDirectory.clear(); // no firmware to load into the cable
    CableSetupModel& m = OpenStepper();
    bool listed = false;
    // The lambda's assignment serves as its return value, so a call would both be recorded and
    // accept the list. Since one cable is found, `listed` must stay false.
    m.AutoDetect([&](const std::vector<CCableDetected>&, std::string&, std::string&) { return listed = true; });
    EXPECT_FALSE(listed);
    ASSERT_EQ(m.Cables().size(), 1u);
    EXPECT_EQ(m.cableBox.text, "USB");
    EXPECT_EQ(m.portBox.text, "EzUSB-0");
    EXPECT_NE(host.Joined(host.logs).find("\r\nBVK USB qorDOWNLOAD Cable Detected.\r\n"), std::string::npos);
    EXPECT_TRUE(host.boxes.empty());
}

// An FTDI board and a parallel cable on an unpowered board: both offered,
// the board first; the list left by Cancel changes no box and gives the
// engine its cable and port back.
TEST_F(StepperSetup, AutoDetectOffersTheBoardBeforeTheParallelCableAndCancelChangesNothing)
{
    platform::test::ScopedEnv station("TARKON_SIM_STATION", Station(1).c_str());
    board->SetPowered(false);
    sim::AttachToLptGate(board, 0);
    CableSetupModel& m = OpenStepper();
    // Both texts are copied before the search, because the boxes they come from may be changed by
    // it.
    const std::string cable = m.cableBox.text, port = m.portBox.text;
    // PELMOR and 0x278 differ from what the boxes show, so finding them again after Cancel proves
    // that the engine's own values were restored and not those of the dialog.
    fnSetCable("PELMOR");
    fnSetOutputPort(0x278);
    std::vector<CCableDetected> offered;
    m.AutoDetect([&](const std::vector<CCableDetected>& cables, std::string&, std::string&) {
        offered = cables;
        // Returning false is the Cancel of the list. `type` and `port` are left unset, and the
        // dialog must not take anything from them.
        return false;
    });
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].GetCableType(), std::string("USB2"));
    EXPECT_EQ(offered[0].GetPortSetting(), std::string("FTUSB-0"));
    EXPECT_EQ(offered[1].GetCableType(), std::string("BRENVOK"));
    EXPECT_EQ(offered[1].GetPortSetting(), std::string("0x0378")) << "the power off still counts";
    EXPECT_EQ(m.cableBox.text, cable);
    EXPECT_EQ(m.portBox.text, port);
    EXPECT_STREQ(fnGetCable(), "PELMOR");
    EXPECT_EQ(fnGetOutputPort(), 0x278);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(StepperSetup, AutoDetectThatFindsNothingBoxesWithoutLoggingAndPelmorSearchesNothing)
{
    fnSetCable("PELMOR");
    fnSetOutputPort(0x278);
    CableSetupModel& m = OpenStepper();
    m.AutoDetect({});
    // One box and no message: this variant reports an empty search to the user without logging the
    // text, unlike its reports at OK, which do both.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("No BVK qorDOWNLOAD cable detected on any port."), std::string::npos);
    EXPECT_NE(host.boxes[0].find("\"Cables on Linux\""), std::string::npos) << host.boxes[0];
    EXPECT_EQ(host.boxes[0].find("Help topic"), std::string::npos) << host.boxes[0];
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.questions.empty()) << "no port mode step";
    EXPECT_STREQ(fnGetCable(), "PELMOR");
    EXPECT_EQ(fnGetOutputPort(), 0x278);

    // The records of the first search are emptied so that the exact comparison of the logs below
    // covers the PELMOR dialog alone. Its one line is the opening one, and with no box after it
    // the search ended there.
    host.logs.clear();
    host.boxes.clear();
    host.settings = {{"Cable", "PELMOR"}};
    CableSetupModel& pelmor = OpenStepper();
    pelmor.AutoDetect({});
    EXPECT_EQ(host.logs, std::vector<std::string>{"\r\nCable Auto Detection Activated.\r\n\r\n"});
    EXPECT_TRUE(host.boxes.empty());
}

TEST(DetectedCables, RowsAndTheChoice)
{
    // The middle record is empty and gets no row, which leaves two rows for three cables. The row
    // number counts positions in the full vector from one, so the second row carries "3" and can
    // still be traced to its cable.
    std::vector<CCableDetected> cables = {{"USB", "EzUSB-0", "port 1-2"}, {}, {"USB2", "FTUSB-0", ""}};
    CCableDetected nulls;
    // A null text is stored as an empty one, so the getter's result can be compared as a string.
    nulls.SetCableType(nullptr);
    EXPECT_STREQ(nulls.GetCableType(), "");
    const auto rows = cablelink::DetectedCableRows(cables);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].number, "3");
    EXPECT_EQ(rows[1].description, "");
    // A row counts as chosen only when its own flag is set. With flags {true, false} and row 1 the
    // flag of row 0 does not help and the result is -1; with both set, row 1 is returned. No row
    // at all, given as -1, stays -1.
    EXPECT_EQ(cablelink::ChosenCableRow({false, false}, -1), -1);
    EXPECT_EQ(cablelink::ChosenCableRow({true, false}, 1), -1);
    EXPECT_EQ(cablelink::ChosenCableRow({true, true}, 1), 1);
}

} // namespace
} // namespace cabletest
