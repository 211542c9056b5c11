// What the Board Diagnostics dialog shows: the signal columns by project,
// the expected and detected devices with their IDs, the chain separators and
// the suspected cells.

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/dialogs/diagnostics/BoardDiagnosticsView.h"

namespace {

using Marks = std::vector<std::pair<int, int>>;

// sb24 (JTAG, 32-bit ID), zl5 (the older protocol, ID 0x35), lv6 (a
// device whose level pins are checked: pin kind 6), dd3 (a DUAL part
// without IDCODE, 8-bit ID 0x3B).
std::unique_ptr<DeviceList> Database()
{
    auto list = std::make_unique<DeviceList>();
    FamilyList* fam = list->NewFamily();
    fam->SetName("Sim");
    // Each name serves as the code name too, so the tests can put it into a chain and expect the
    // same text back. A test that needs the two to differ adds its own device.
    const auto add = [fam](const char* name, const char* comm, uint32_t id, uint16_t pin) {
        DeviceInfo* d = fam->NewDevice();
        d->SetName(name);
        d->SetCodeName(name);
        d->SetComm(comm);
        d->SetIDLength(32);
        // The ID goes into the field of the part's own protocol; the other field is left unset,
        // which is what the DUAL part test depends on.
        if (std::string(comm) == "JTAG")
            d->SetjtagDeviceID(id);
        else
            d->SetqorDeviceID(id);
        d->SetPin(pin);
    };
    add("sb24", "JTAG", 0x1A5C0EFB, 24);
    add("zl5", "ZEV", 0x1235, 0);
    add("lv6", "JTAG", 0x0000A001, 6);
    add("dd3", "DUAL", 0x3B, 0);
    return list;
}

// Appends a chain to the project, which keeps it; the pointer returned lets a test set IDs and
// pins afterwards. Every device takes the chain's protocol, even dd3, whose database entry says
// DUAL.
XcfChain* Chain(XcfProject& p, const char* comm, std::initializer_list<const char*> devices)
{
    XcfChain* c = p.NewChain();
    c->SetComm(comm);
    // Positions count from 1, while GetDevice in the tests counts from 0.
    int pos = 1;
    for (const char* name : devices) {
        XcfChainDev* d = c->NewDevice();
        d->SetName(name);
        d->SetPos(static_cast<uint16_t>(pos++));
        d->SetComm(comm);
    }
    return c;
}

// Google Test builds a new fixture for each test, so devices added to db and chains added to
// config or board do not reach the next one.
class BoardView : public ::testing::Test {
protected:
    std::unique_ptr<DeviceList> db = Database();
    XcfProject config, board;
};

// The protocol picks the names of the four basic signals, QOREN appears only when the project has
// that pin, and the older protocol gets no TRST column even though its case sets TRST to HIGH.
TEST_F(BoardView, TheColumnsFollowTheProjectsChainsAndPins)
{
    struct Case {
        const char* comm;
        bool qoren, trst;
        std::vector<std::string> columns;
    } cases[] = {
        {"JTAG", false, true, {"TMS", "TCK", "TDI", "TDO", "TRST"}},
        {"JTAG", true, true, {"TMS", "TCK", "TDI", "TDO", "QOREN", "TRST"}},
        {"ZEV", true, true, {"MODE", "SCLK", "SDI", "SDO", "QOREN"}},
    };
    for (const Case& c : cases) {
        XcfProject p;
        Chain(p, c.comm, {"sb24"});
        if (c.qoren)
            p.GetOptions()->AddPin("QOREN", LOW);
        p.GetOptions()->AddPin("TRST", c.trst ? HIGH : ABSENT);
        // The null board shows that the columns come from the configured project alone. The view
        // then has just its heading row, without one for the configured sb24.
        const dialogs::BoardDiagnosticsView v = dialogs::DiagnoseBoardView(&p, nullptr, db.get());
        EXPECT_EQ(v.columns, c.columns) << c.comm;
        EXPECT_FALSE(v.laidOut);
        ASSERT_EQ(v.rows.size(), 1u);
        EXPECT_EQ(v.rows[0].text[2], "Detected Devices");
    }
}

// The configuration has four devices in three chains, the board two devices in two chains, so this
// covers an unknown device, an empty chain and a missing one. Rows follow the configured side: 1
// heading + 2 devices + 1 separator + 1 + 1 = 6.
TEST_F(BoardView, ExpectedAndDetectedDevicesWithTheirIds)
{
    Chain(config, "JTAG", {"sb24", "sb24"});
    Chain(config, "ZEV", {"zl5"});
    Chain(config, "JTAG", {"sb24"});
    XcfChain* b = Chain(board, "JTAG", {"sb24", "????"});
    b->GetDevice(0)->SetDeviceID(0x1A5C0EFB);
    b->GetDevice(1)->SetDeviceID(0x12345678);
    // An empty chain leaves zl5 without a partner: its row still shows the expected side, with the
    // detected name blank.
    Chain(board, "ZEV", {});
    const dialogs::BoardDiagnosticsView v = dialogs::DiagnoseBoardView(&config, &board, db.get());
    ASSERT_EQ(v.rows.size(), 6u) << "headings, two devices, one separator, one, one";
    // No ID is set on the configured devices, so the expected one comes from the database.
    EXPECT_EQ(v.rows[1].text[1], "0x1A5C0EFB");
    EXPECT_EQ(v.rows[1].text[3], "0x1A5C0EFB");
    EXPECT_EQ(v.rows[2].text[2], "????");
    EXPECT_EQ(v.rows[2].text[3], "0x12345678");
    EXPECT_EQ(v.rows[3].text[0], "CHAIN-MARK");
    // The database holds 0x1235, of which 0x1235 & 0xFF = 0x35 is shown, in two digits.
    EXPECT_EQ(v.rows[4].text[1], "0x35") << "the low byte of the older protocol's ID";
    EXPECT_EQ(v.rows[4].text[2], "") << "no board device there";
    EXPECT_EQ(v.rows[5].text[0], "sb24") << "one separator only, before the second chain";
    // The count mismatch of 2 against 4 is the sole report; the unknown and absent devices add
    // none of their own. Unlike a device mismatch it also asks for a box.
    ASSERT_EQ(v.reports.size(), 1u);
    EXPECT_TRUE(v.reports[0].box);
    EXPECT_NE(v.reports[0].text.find("Number of board devices (2) does not match"), std::string::npos);
}

// The full scan puts DUAL parts into JTAG chains; the expected ID is the
// one such a part answers with, not its JTAG ID of 0.
TEST_F(BoardView, ADualPartInAJtagChainExpectsItsOlderProtocolId)
{
    Chain(config, "JTAG", {"dd3", "sb24"});
    XcfChain* b = Chain(board, "JTAG", {"dd3", "sb24"});
    b->GetDevice(0)->SetDeviceID(0x3B);
    b->GetDevice(1)->SetDeviceID(0x1A5C0EFB);
    const dialogs::BoardDiagnosticsView v = dialogs::DiagnoseBoardView(&config, &board, db.get());
    ASSERT_EQ(v.rows.size(), 3u);
    EXPECT_EQ(v.rows[1].text[1], "0x3B");
    // The two sides are formatted differently for the same value: two digits for the expected ID
    // of the older protocol, eight for the detected one in a JTAG chain.
    EXPECT_EQ(v.rows[1].text[3], "0x0000003B");
    EXPECT_EQ(v.rows[2].text[1], "0x1A5C0EFB");
    EXPECT_TRUE(v.reports.empty());
}

// With both optional pins configured the columns are TMS 0, TCK 1, TDI 2, TDO 3, QOREN 4 and TRST
// 5, and device rows start at 1.
TEST_F(BoardView, SuspectedSignalsAreMarkedOnceWhateverMarksThem)
{
    config.GetOptions()->AddPin("QOREN", LOW);
    config.GetOptions()->AddPin("TRST", HIGH);
    Chain(config, "JTAG", {"lv6", "sb24"});
    XcfChain* b = Chain(board, "JTAG", {"lv6", "sb24"});
    XcfChainDev* first = b->GetDevice(0);
    // The diagnosis suspects QOREN, and its level is wrong on a device of
    // the level-checked kind: still one mark.
    first->AddPin("QOREN", static_cast<eSignal>(9));
    // A plain level, LOW where the project has HIGH, so this mark can come only from the level
    // check on lv6.
    first->AddPin("TRST", LOW);
    b->GetDevice(1)->AddPin("TDI", static_cast<eSignal>(9));
    b->GetDevice(1)->AddPin("TRST", LOW); // not checked: sb24 is not of that kind
    const dialogs::BoardDiagnosticsView v = dialogs::DiagnoseBoardView(&config, &board, db.get());
    EXPECT_TRUE(v.laidOut);
    // QOREN and TRST of lv6 give (4, 1) and (5, 1), the suspected TDI of sb24 gives (2, 2). The
    // comparison is exact, so the order of the marks counts as well.
    EXPECT_EQ(v.marks, (Marks{{4, 1}, {5, 1}, {2, 2}}));
}

TEST_F(BoardView, TheProgrammersViewHasNoTrstColumnAndMarksOnlySuspectsAPinSuspectedTwiceStaysMarked)
{
    config.GetOptions()->AddPin("QOREN", LOW);
    config.GetOptions()->AddPin("TRST", HIGH);
    Chain(config, "JTAG", {"lv6"});
    XcfChainDev* first = Chain(board, "JTAG", {"lv6"})->GetDevice(0);
    // The same suspect is added twice on purpose: a mark that were toggled instead of set would be
    // gone after the second.
    first->AddPin("TDO", static_cast<eSignal>(9));
    first->AddPin("TDO", static_cast<eSignal>(9));
    first->AddPin("QOREN", HIGH); // a wrong level, not a suspect
    first->AddPin("TRST", static_cast<eSignal>(9));
    // The two values switch off trstColumn and levelMarks. The suspected TRST then has no column
    // to be marked in, and the HIGH on QOREN is ignored.
    const dialogs::BoardDiagnosticsView v = dialogs::DiagnoseBoardView(&config, &board, db.get(), {false, false});
    EXPECT_EQ(v.columns, (std::vector<std::string>{"TMS", "TCK", "TDI", "TDO", "QOREN"}));
    // Only TDO is left, column 3 in row 1, and it is there once.
    EXPECT_EQ(v.marks, (Marks{{3, 1}}));
}

// The main program names the detected device by its code name as the chain
// holds it; the programmer by its database name, as the expected side.
TEST_F(BoardView, EachProgramNamesTheDetectedDeviceItsOwnWay)
{
    // The database name and code name differ here, so the text shown tells which of them was used.
    // The chains below hold the code name.
    DeviceInfo* sf = db->GetFamily(0)->NewDevice();
    sf->SetName("SF-256");
    sf->SetCodeName("sf256");
    sf->SetComm("JTAG");
    sf->SetIDLength(32);
    sf->SetjtagDeviceID(0x0AB0C093);
    struct Case {
        const char* program;
        dialogs::BoardDiagnosticsVariant variant;
        const char* detected;
    } cases[] = {
        {"main program", {}, "sf256"},
        {"programmer", {false, false, true}, "SF-256"},
    };
    for (const Case& c : cases) {
        XcfProject cfg, brd;
        Chain(cfg, "JTAG", {"sf256"});
        Chain(brd, "JTAG", {"sf256"})->GetDevice(0)->SetDeviceID(0x0AB0C093);
        const dialogs::BoardDiagnosticsView v = dialogs::DiagnoseBoardView(&cfg, &brd, db.get(), c.variant);
        ASSERT_EQ(v.rows.size(), 2u) << c.program;
        EXPECT_EQ(v.rows[1].text[0], "SF-256") << c.program;
        EXPECT_EQ(v.rows[1].text[2], c.detected) << c.program;
        EXPECT_EQ(v.rows[1].text[3], "0x0AB0C093") << c.program;
        // The different spelling on the two sides is a matter of display and must not count as a
        // mismatch.
        EXPECT_TRUE(v.reports.empty()) << c.program;
    }
}

TEST_F(BoardView, ADifferentDeviceOnTheBoardIsReported)
{
    Chain(config, "JTAG", {"sb24"});
    XcfChain* b = Chain(board, "JTAG", {"lv6"});
    b->GetDevice(0)->SetDeviceID(0x0000A001);
    // The configured device needs an ID as well, because the default rule reports a mismatch only
    // if the IDs differ, here 0x1A5C0EFB against 0x0000A001.
    config.GetChain(0)->GetDevice(0)->SetDeviceID(0x1A5C0EFB);
    const dialogs::BoardDiagnosticsView v = dialogs::DiagnoseBoardView(&config, &board, db.get());
    ASSERT_EQ(v.reports.size(), 1u);
    EXPECT_EQ(v.reports[0].text, "Device#1:\tThe configured device sb24 does not match the board device lv6.\r\n");
    // A device mismatch goes to the log alone.
    EXPECT_FALSE(v.reports[0].box);
}

// The programmer names every known board device other than a pseudo-device
// whose name differs from the configured one's, whatever the IDs; the main
// program names a real configured device whose ID differs too.
TEST_F(BoardView, EachProgramComparesTheDevicesItsOwnWay)
{
    // The pseudo-device must be in the database, as the cases use it once on the configured side
    // and once on the board.
    DeviceInfo* nop = db->GetFamily(0)->NewDevice();
    nop->SetName("JTAG-NOP");
    nop->SetCodeName("JTAG-NOP");
    nop->SetComm("JTAG");
    const dialogs::BoardDiagnosticsVariant tarkon;
    // The fourth value turns on mismatchByName, the rule under test; pseudoOnlyBypass keeps its
    // default.
    const dialogs::BoardDiagnosticsVariant kestrad{false, false, true, true};
    struct Case {
        const char* name;
        const char* configured;
        uint32_t configuredId;
        const char* onBoard;
        uint32_t boardId;
        bool tarkonNames, kestradNames;
    };
    // Each case changes one condition. With equal IDs but different names only the programmer
    // reports; a pseudo-device as the configured part silences the main program, and one on the
    // board silences the programmer.
    const Case cases[] = {
        {"anotherDevice", "sb24", 0x1A5C0EFB, "lv6", 0x0000A001, true, true},
        {"anotherNameOfTheSameId", "sb24", 0x0000A001, "lv6", 0x0000A001, false, true},
        {"aPlaceholderConfigured", "JTAG-NOP", 0, "sb24", 0x1A5C0EFB, false, true},
        {"anUnknownIdOnTheBoard", "sb24", 0x1A5C0EFB, "JTAG-NOP", 0x0BADC0DF, true, false},
        {"theSameDevice", "sb24", 0x1A5C0EFB, "sb24", 0x1A5C0EFB, false, false},
    };
    for (const Case& c : cases) {
        for (const auto& [program, variant, names] :
             {std::tuple{"main program", tarkon, c.tarkonNames}, std::tuple{"programmer", kestrad, c.kestradNames}}) {
            // New projects for each of the ten runs, since Chain appends and an earlier device
            // would otherwise be compared again.
            XcfProject cfg, brd;
            Chain(cfg, "JTAG", {c.configured})->GetDevice(0)->SetDeviceID(c.configuredId);
            Chain(brd, "JTAG", {c.onBoard})->GetDevice(0)->SetDeviceID(c.boardId);
            const dialogs::BoardDiagnosticsView v = dialogs::DiagnoseBoardView(&cfg, &brd, db.get(), variant);
            const std::string expected = std::string("Device#1:\tThe configured device ") + c.configured +
                                         " does not match the board device " + c.onBoard + ".\r\n";
            if (names) {
                // ASSERT ends the test here if the count is wrong, before reports[0] is read from
                // an empty list.
                ASSERT_EQ(v.reports.size(), 1u) << c.name << ", " << program;
                EXPECT_EQ(v.reports[0].text, expected) << c.name << ", " << program;
            } else {
                EXPECT_TRUE(v.reports.empty()) << c.name << ", " << program;
            }
        }
    }
}

// A NARV2C/T device counts as the bypass kind in the main program's grid
// only: the programmer shows its database ID and its ID in the chain's form.
TEST_F(BoardView, OnlyTheMainProgramShowsNarvDevicesAsBypassed)
{
    FamilyList* narv = db->NewFamily();
    narv->SetName("NARV2C/T");
    DeviceInfo* d = narv->NewDevice();
    d->SetName("nv2");
    d->SetCodeName("nv2");
    // The family name is set on the device as well as on the family that holds it.
    d->SetFamily("NARV2C/T");
    d->SetComm("ZEV");
    // Only the low byte, 0x42, is what the board device below answers with.
    d->SetqorDeviceID(0x1242);
    Chain(config, "ZEV", {"nv2"});
    Chain(board, "ZEV", {"nv2"})->GetDevice(0)->SetDeviceID(0x42);
    // Only this switch differs from the default variant, so any difference between the two views
    // comes from it.
    const dialogs::BoardDiagnosticsVariant programmer{.pseudoOnlyBypass = true};
    const dialogs::BoardDiagnosticsView tarkon = dialogs::DiagnoseBoardView(&config, &board, db.get());
    const dialogs::BoardDiagnosticsView kestrad = dialogs::DiagnoseBoardView(&config, &board, db.get(), programmer);
    // Gives the four texts of the device row in order: expected name and ID, detected name and ID.
    // For any other row count it returns an empty list, so the comparison fails without reading a
    // missing row.
    const auto texts = [](const dialogs::BoardDiagnosticsView& v) {
        return v.rows.size() == 2 ? std::vector<std::string>(std::begin(v.rows[1].text), std::end(v.rows[1].text))
                                  : std::vector<std::string>{};
    };
    // As a bypassed device it has no expected ID, and its detected ID is shown in eight digits.
    EXPECT_EQ(texts(tarkon), (std::vector<std::string>{"nv2", "", "nv2", "0x00000042"}));
    // Treated as an ordinary device it shows both IDs in the two-digit form: 0x1242 & 0xFF = 0x42
    // on the expected side, and the same from the board.
    EXPECT_EQ(texts(kestrad), (std::vector<std::string>{"nv2", "0x42", "nv2", "0x42"}));
}

} // namespace
