// The operation run on the "SIM" cable over a board of the SF-256 alone,
// with the real configuration check and algorithm processor.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "algorithm/tests/ProgramSequence.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProjectOption.h"
#include "dataconv/tests/IscTestSupport.h"
#include "dataconv/tests/TestSupport.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "ieee1532/BsRepository.h"
#include "rules/OperationRules.h"
#include "ieee1532/BsScheduler.h"
#include "ieee1532/BsUnit.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "platform/system/Clock.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "sim/SimBoard.h"
#include "sim/SimDevice.h"
#include "sim/SimSession.h"

namespace {

// The rows the board holds once the JEDEC file's fuses went in: the last
// fuse is shifted first, so the rows read the fuse list backwards.
std::string FusesOfTheJedecFile()
{
    std::string bits;
    for (const std::string& row : svptest::FuseRows())
        for (char hex : row) {
            const int v = std::stoi(std::string(1, hex), nullptr, 16);
            for (int b = 3; b >= 0; --b)
                bits += ((v >> b) & 1) ? '1' : '0';
        }
    return bits;
}

std::vector<std::string> RowsOfTheJedecFile(std::size_t width = 32)
{
    std::string bits = FusesOfTheJedecFile();
    std::reverse(bits.begin(), bits.end());
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < bits.size(); i += width) {
        std::string text;
        for (std::size_t d = i; d < i + width; d += 4) {
            char digit[2];
            std::snprintf(digit, sizeof digit, "%lX", std::stoul(bits.substr(d, 4), nullptr, 2));
            text += digit;
        }
        rows.push_back(text);
    }
    return rows;
}

// The rows of a part whose JDF interleaves them: row r holds the fuses
// r, r + 8, r + 16 and on, the first of them in the row's lowest bit.
std::vector<std::string> RowsOfTheInterleavedMap()
{
    const std::string fuses = FusesOfTheJedecFile();
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < 8; ++r) {
        unsigned long value = 0;
        for (std::size_t k = 0; k < 32; ++k)
            value |= static_cast<unsigned long>(fuses.at(r + 8 * k) == '1') << k;
        char text[9];
        std::snprintf(text, sizeof text, "%08lX", value);
        rows.push_back(text);
    }
    return rows;
}

class KestradRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        const std::string runDir = p.shell.folder.File("run");
        std::filesystem::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        std::string error;
        board = sim::SimBoard::Parse(kestradtest::Sf256Board(), "SF-256 board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        dialogs::WritePortCableSetting(p.shell.context, dialogs::kKeyCable, "SIM");
        p.Choose("sf256");
        ASSERT_NE(p.panel->Project(), nullptr) << p.Pane();
        Use(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed", "Erase,Program,Verify");
    }
    void TearDown() override
    {
        p.panel.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }
    XcfChainDev* Device() const { return p.panel->Project()->GetChain(0)->GetDevice(0); }
    // The data file and operation as a user leaves them on the panel.
    void Use(const std::string& file, const std::string& operation)
    {
        p.panel->View()[kestrad::kDataFile].text = file;
        p.panel->View().operations.entries = {operation};
        p.panel->View().operations.selected = 0;
    }
    std::vector<std::string> FuseRows() const
    {
        return nlohmann::json::parse(board->DumpState())["devices"][0]["fuseRows"].get<std::vector<std::string>>();
    }

    kestradtest::Panel p;
    std::shared_ptr<sim::SimBoard> board;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

TEST_F(KestradRun, DownloadProgramsTheDeviceAndPasses)
{
    EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_NE(p.Pane().find("JTAG Chain Verification. No Error.\r\n"), std::string::npos) << p.Pane();
    EXPECT_NE(p.Pane().find("\r\n\t\tOperation: Successful.\r\n"), std::string::npos);
    EXPECT_EQ(p.hardware.status, "PASSED");
    EXPECT_EQ(p.hardware.lamp, kestrad::kLampPassed);
    EXPECT_EQ(FuseRows(), RowsOfTheJedecFile());
}

// Each simulated device of an access list, in the socket in place of the
// SF-256 (its fuse array, its IDCODE) or with the devices of its own board:
// every operation that its first access modes offer programs the part, its
// fuse rows or its keys.
TEST_F(KestradRun, EveryOperationTheAccessModesOfferRunsOnTheDevice)
{
    const struct {
        const char* device;
        const char* part;       // the SF-256 socket's IDCODE, or the part's own board
        std::size_t modes;      // the first option entries taken
        std::size_t operations; // offered over those modes
        bool interleaved = false; // rows laid out by the part's JDF
        std::size_t width = 0;    // of the rows a Juvo2 reader cuts in file order
    } cases[] = {
        {"ks64", "0x1A400EFB", 1, 2},
        {"sn16", "0x1A430EFB", 2, 2}, // flash and flash background
        {"kc8", "0x1A440EFB", 2, 4},  // JTAG 1532, and the fast mode on the JEDEC file
        {"pm32", "kestrad_pelmor.json", 2, 2, true}, // EE and X-EE
        {"kf1k", "kestrad_fpga.json", 3, 5},         // JTAG 1532, background and fast
        {"dn256", "kestrad_dunor.json", 2, 3}, // JTAG 1532, then the keys list
        {"jv512", "kestrad_juvo.json", 3, 5, false, 128}, // JTAG 1532 offers all, then both flash modes
        {"vs128", "kestrad_vostrel.json", 2, 2}, // JTAG 1532 and background, on the part's two devices
    };
    const std::string jed = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
    // The keys as a saved project holds them, in their stored bit order.
    SecurityOption keys;
    keys.SetSecurityKey("0123456789ABCDEF00112233445566F7");
    keys.SetProtectKey("8000000000000001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // The part's own board lends its devices to the test cable's socket.
        nlohmann::json socket = nlohmann::json::parse(kestradtest::Sf256Board());
        if (std::string(c.part).rfind("0x", 0) == 0) {
            socket["devices"][0]["idcode"] = c.part;
        } else {
            std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/" + c.part);
            socket["devices"] = nlohmann::json::parse(in)["devices"];
        }
        const std::string text = socket.dump();
        p.Choose(c.device);
        ASSERT_NE(p.panel->Project(), nullptr) << p.Pane();
        const std::size_t modes = std::min(c.modes, std::max<std::size_t>(1, p.panel->View().accessModes.entries.size()));
        std::size_t ran = 0;
        for (std::size_t mode = 0; mode < modes; ++mode) {
            if (!p.panel->View().accessModes.entries.empty()) {
                p.panel->View().accessModes.selected = static_cast<int>(mode);
                p.panel->OnAccessOptionChanged();
            }
            for (const std::string& operation : std::vector<std::string>(p.panel->View().operations.entries)) {
                // Read-outs want a file to read into; the programming ones are
                // what the socket proves.
                if (operation.find("Read") != std::string::npos)
                    continue;
                SCOPED_TRACE(operation);
                std::string error;
                board = sim::SimBoard::Parse(text, c.device, error);
                ASSERT_TRUE(board) << error;
                sim::SetCurrentBoard(board);
                const bool key = operation.find("Key") != std::string::npos;
                Use(key ? "" : jed, operation);
                if (key)
                    Device()->GetDeviceOption()->SetSecurityOption(&keys);
                p.shell.ui.SetPane("");
                EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
                const nlohmann::json state = nlohmann::json::parse(board->DumpState())["devices"][0];
                if (c.width != 0) {
                    std::vector<std::string> rows = RowsOfTheJedecFile(c.width);
                    std::reverse(rows.begin(), rows.end());
                    EXPECT_EQ(FuseRows(), rows);
                } else if (!key) {
                    EXPECT_EQ(FuseRows(), c.interleaved ? RowsOfTheInterleavedMap() : RowsOfTheJedecFile());
                } else if (operation.find("Encryption") != std::string::npos) {
                    EXPECT_EQ(state["registers"]["KEY"].get<std::string>(), keys.GetSecurityKey());
                } else {
                    EXPECT_EQ(state["registers"]["PKEY"].get<std::string>(), keys.GetProtectKey());
                }
                ++ran;
            }
        }
        EXPECT_EQ(ran, c.operations);
    }
}

// The example's fuses as the design tool encrypts them for a part that
// holds the key: each fuse combined with the key bit the part's cipher
// gives its place (file row r at address 7 - r, fuse c at bit c; the key
// runs on over the rows, from its least significant bit).
std::string EncryptedJedecFile(const std::string& path, const std::string& key)
{
    const std::string plain = FusesOfTheJedecFile();
    std::string text = "\x02QF256*\r\nF0*\r\nL00000\r\n";
    unsigned sum = 0;
    for (std::size_t f = 0; f < plain.size(); ++f) {
        const std::size_t n = ((7 - f / 32) * 32 + f % 32) % (key.size() * 4);
        const int digit = std::stoi(std::string(1, key[key.size() - 1 - n / 4]), nullptr, 16);
        const bool one = (plain[f] == '1') != (((digit >> (n % 4)) & 1) != 0);
        text += one ? '1' : '0';
        if (one)
            sum += 1u << (f % 8);
        text += f % 32 == 31 ? "\r\n" : "";
    }
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "*\r\nC%04X*\r\n\x03", sum & 0xFFFF);
    jedtest::WriteFile(path, "NOTE ENCRYPTED JEDEC\r\n" + jedtest::WithTransmission(text + checksum));
    return path;
}

// The DN-256's encrypted-file and production pages: the encrypted file goes
// in through the key the part holds, and the production run programs the
// key, the file and the encrypt-only option.
TEST_F(KestradRun, TheSecurityPagesOfTheDunorProgramAnEncryptedFile)
{
    const std::string key = "FF77BB33DD559911EE66AA22CC448800";
    const std::string file = EncryptedJedecFile(p.shell.folder.File("encrypted.jed"), key);
    nlohmann::json socket = nlohmann::json::parse(kestradtest::Sf256Board());
    std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad_dunor.json");
    socket["devices"] = nlohmann::json::parse(in)["devices"];
    const struct {
        int mode;
        const char* entry;
        const char* operation;
        bool held; // the part holds the key before the run
        const char* options;
    } cases[] = {
        {2, "Advanced Security Encryption File Programming", "Security Erase,Program,Verify", true, "00"},
        {3, "Advanced Security Production Programming", "Security EPV with Encrypt Only Option", false, "01"},
    };
    p.Choose("dn256");
    ASSERT_NE(p.panel->Project(), nullptr) << p.Pane();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        ASSERT_GT(p.panel->View().accessModes.entries.size(), static_cast<std::size_t>(c.mode));
        EXPECT_EQ(p.panel->View().accessModes.entries[c.mode], c.entry);
        p.panel->View().accessModes.selected = c.mode;
        p.panel->OnAccessOptionChanged();
        EXPECT_EQ(p.panel->View().operations.entries, std::vector<std::string>{c.operation});
        nlohmann::json part = socket;
        for (auto& r : part["devices"][0]["registers"])
            if (r["name"] == "KEY" && c.held)
                r["capture"] = "0x" + key;
        std::string error;
        board = sim::SimBoard::Parse(part.dump(), "dn256", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        Use(file, c.operation);
        SecurityOption keys;
        keys.SetSecurityKey(key.c_str());
        if (!c.held)
            Device()->GetDeviceOption()->SetSecurityOption(&keys);
        p.shell.ui.SetPane("");
        EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
        EXPECT_EQ(FuseRows(), RowsOfTheJedecFile());
        const nlohmann::json registers = nlohmann::json::parse(board->DumpState())["devices"][0]["registers"];
        EXPECT_EQ(registers["KEY"].get<std::string>(), key);
        EXPECT_EQ(registers["OPTIONS"].get<std::string>(), c.options);
    }
}

TEST_F(KestradRun, ReadAndSaveWritesAJedecFileOfTheProgrammedFuses)
{
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    const std::string saved = p.shell.folder.File("read back.jed");
    Use(saved, "Read and Save JEDEC");
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    const jedtest::Jesd3File back = jedtest::CheckJesd3(jedtest::ReadFile(saved));
    ASSERT_EQ(back.error, "");
    const jedtest::Jesd3File original =
        jedtest::CheckJesd3(jedtest::ReadFile(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed"));
    EXPECT_EQ(back.qf, original.qf);
    EXPECT_EQ(back.fuses, original.fuses);
}

// An ISC file saved from a read-back names Kestrad's version as its creator.
TEST_F(KestradRun, ReadAndSaveWritesAnIscFileUnderKestradsName)
{
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    const std::string saved = p.shell.folder.File("read back.isc");
    Use(saved, "Read and Save JEDEC");
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    const std::string text = jedtest::ReadFile(saved);
    EXPECT_NE(text.find("Tarkon(R) System v7.4"), std::string::npos) << text;
    EXPECT_EQ(text.find("18.0.2"), std::string::npos) << text;
}

// A read-back saved as an ISC file carries Kestrad's header note and
// creator; one saved as a bitstream fails with the writer's words.
TEST_F(KestradRun, ReadAndSaveWritesKestradsWordsIntoIscFilesAndBitstreams)
{
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    const std::string isc = p.shell.folder.File("read back.isc");
    Use(isc, "Read and Save JEDEC");
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    const std::string text = jedtest::ReadFile(isc);
    const DeviceInfo* record = p.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
    ASSERT_NE(record, nullptr);
    // The file's lines end as every ISC file's do.
    const std::string note = "--CREATED BY:    Brenvok Tarkon(R) System\r\n--BRENVOK_NOTE TOTAL_FUSES = " +
                             std::to_string(record->GetFuseNumber()) + "\r\n";
    EXPECT_EQ(text.substr(0, note.size()), note);
    EXPECT_EQ(text.find("-- DATA_CRC"), std::string::npos) << "no header of Tarkon's";
    const isctest::IscFile checked = isctest::CheckIsc(text);
    EXPECT_EQ(checked.error, "") << text;
    EXPECT_EQ(checked.creator, "Tarkon(R) System v7.4");

    // A fuse device has no bitstream: the writer's failure, as Kestrad says it.
    const std::string rbt = p.shell.folder.File("read back.rbt");
    Use(rbt, "Read and Save JEDEC");
    p.shell.ui.SetPane("");
    EXPECT_EQ(p.panel->Download(), 0);
    EXPECT_NE(p.Pane().find("File " + rbt + "\r\nError Writing Read Back File.\r\n\r\n\tRead and Save Data File: "
                            "Operation Failed.\r\n"),
              std::string::npos)
        << p.Pane();
    EXPECT_FALSE(std::filesystem::exists(rbt)) << "no file is left behind";
}

// A read-back into a folder that is not there fails the run with the
// writer's words, framed as Kestrad frames them, shown and in the pane.
TEST_F(KestradRun, ReadAndSaveIntoAMissingFolderSaysWhichFileCannotBeWritten)
{
    struct Case {
        const char* name;
        const char* frame;
        const char* cause;
    };
    const Case cases[] = {
        {"u3.jed", "\r\nFile %s\r\n", "JEDEC file or path is invalid. Cannot open file."},
        {"u3.isc", "\r\nFile %s\r\n", "ISC data file or path is invalid. Cannot open file."},
        {"u3.bit", "File %s\r\n", "Error Writing Read Back File."},
    };
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = p.shell.folder.File(std::string("no such folder/") + c.name);
        Use(out, "Read and Save JEDEC");
        p.shell.ui.SetPane("");
        EXPECT_EQ(p.panel->Download(), 0);
        char framed[512];
        std::snprintf(framed, sizeof framed, c.frame, out.c_str());
        const std::string said = std::string(framed) + c.cause + "\r\n";
        EXPECT_NE(p.Pane().find(said), std::string::npos) << p.Pane();
        EXPECT_NE(p.Pane().find("\r\n\tRead and Save Data File: Operation Failed.\r\n"), std::string::npos);
        const std::vector<std::string> boxes = p.shell.ui.Texts("box");
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), said), boxes.end()) << "shown in a box too";
        EXPECT_FALSE(std::filesystem::exists(p.shell.folder.File("no such folder")));
    }
}

TEST_F(KestradRun, DisplayUsercodeShowsTheBoardsUsercode)
{
    Use("", "Display USERCODE");
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_NE(p.Pane().find("\r\n\t0xFFFFFFFF\r\n"), std::string::npos) << p.Pane();
}

TEST_F(KestradRun, ControlRegisterProgramsGoThroughTheirEditorToTheDevice)
{
    struct Case {
        const char* operation;
        const char* reg;
        engine::RegisterEditor editor;
        const char* written;
    };
    const Case cases[] = {
        {"Program Control Register0", "CTRL0", engine::RegisterEditor::kControlRegister0, "1234ABCD"},
        {"Program Control Register1", "CTRL1", engine::RegisterEditor::kControlRegister1, "0008C312"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        p.ui.steps.requests.clear();
        p.ui.steps.answers = {std::string(c.written)};
        Use("", c.operation);
        ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
        ASSERT_EQ(p.ui.steps.requests.size(), 1u);
        EXPECT_EQ(p.ui.steps.requests[0].editor, c.editor);
        EXPECT_EQ(p.ui.steps.requests[0].mode, 2);
        EXPECT_EQ(p.ui.steps.requests[0].device, "sf256");
        const nlohmann::json state = nlohmann::json::parse(board->DumpState());
        EXPECT_EQ(state["devices"][0]["registers"][c.reg].get<std::string>(), c.written);
    }
    // A cancelled editor writes nothing and fails the run.
    p.ui.steps.answers = {std::nullopt};
    Use("", "Program Control Register1");
    EXPECT_EQ(p.panel->Download(), 0);
    EXPECT_NE(p.Pane().find("Operation Cancelled."), std::string::npos) << p.Pane();
    EXPECT_EQ(nlohmann::json::parse(board->DumpState())["devices"][0]["registers"]["CTRL1"].get<std::string>(),
              "0008C312");
}

// A register or status read shows its value in the Status panel; a control
// register also opens its editor to show it, never to write it.
TEST_F(KestradRun, RegisterReadsShowTheirValue)
{
    p.ui.steps.answers = {std::string("1234ABCD")};
    Use("", "Program Control Register0");
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    struct Case {
        const char* operation;
        const char* shown;
        bool editor;
    };
    const Case cases[] = {
        {"Read Control Register0", "\r\n\t1234ABCD\r\n", true},
        {"Read Control Register1", "\r\n\t00000000\r\n", true},
        // What the board's 32-bit status register captures.
        {"Read Status Register", "\r\n\t0x80A5000F\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        p.ui.steps.requests.clear();
        p.ui.steps.answers.clear();
        const std::size_t before = p.Pane().size();
        Use("", c.operation);
        ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
        const std::string pane = p.Pane();
        const std::size_t device = pane.find(std::string("Device1 sf256:") + c.operation, before);
        ASSERT_NE(device, std::string::npos) << pane;
        EXPECT_NE(pane.find(c.shown, device), std::string::npos) << pane;
        ASSERT_EQ(p.ui.steps.requests.size(), c.editor ? 1u : 0u);
        if (c.editor)
            EXPECT_TRUE(p.ui.steps.requests[0].readBack);
    }
    EXPECT_EQ(nlohmann::json::parse(board->DumpState())["devices"][0]["registers"]["CTRL0"].get<std::string>(),
              "1234ABCD");
}

// The byte-wide part of the shipped database in its socket: each access mode
// offers its own operations, and the adaptive and byte-wide ones program it.
TEST_F(KestradRun, AByteWidePartIsProgrammedInEveryModeItsListOffers)
{
    // The fuse-array part of the test board under the byte-wide part's ID;
    // a fresh, erased one for each run.
    nlohmann::json part = nlohmann::json::parse(kestradtest::Sf256Board());
    part["devices"][0]["idcode"] = "0x1A4A0EFB";
    const std::string text = part.dump();
    const auto insert = [&] {
        std::string error;
        board = sim::SimBoard::Parse(text, "KB-256 board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
    };
    insert();
    p.Choose("kb256");
    ASSERT_NE(p.panel->Project(), nullptr) << p.Pane();
    kestrad::PanelView& v = p.panel->View();
    ASSERT_EQ(v.accessModes.entries, (std::vector<std::string>{"Standard JTAG", "Adaptive JTAG", "Byte-wide"}));
    struct Case {
        int entry;
        const char* operation;
    };
    for (const Case& c : {Case{1, "Intelligent Erase,Program,Verify"}, Case{2, "Byte-wide Erase,Program,Verify"}}) {
        SCOPED_TRACE(c.operation);
        insert();
        v.accessModes.selected = c.entry;
        p.panel->OnAccessOptionChanged();
        EXPECT_EQ(v.operations.entries, std::vector<std::string>{c.operation});
        v[kestrad::kDataFile].text = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
        ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
        EXPECT_EQ(std::string(Device()->GetOperation()), c.operation);
        EXPECT_EQ(FuseRows(), RowsOfTheJedecFile());
    }
}

struct UsercodeCase {
    const char* name;
    const char* key; // the "DisplayUES Options" key set to TRUE
    const char* shown;
};

const UsercodeCase usercodeForms[] = {
    {"Hexadecimal", "HexaDecimal", "\r\n\t0x4B3D7E01\r\n"},
    {"Ascii", "ASCII", "\r\n\tK=~.\r\n"},
    {"Decimal", "Decimal", "\r\n\t1262321153\r\n"},
};

class KestradUsercodeForms : public KestradRun, public ::testing::WithParamInterface<UsercodeCase> {};

TEST_P(KestradUsercodeForms, FollowTheDisplaySetting)
{
    std::string error;
    board = sim::SimBoard::Parse(kestradtest::Sf256Board("0x4B3D7E01"), "SF-256 board", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    for (const char* key : {"HexaDecimal", "ASCII", "Decimal"})
        tarkon::WriteSetting(p.shell.context, "DisplayUES Options", key,
                             std::string(key) == GetParam().key ? "TRUE" : "FALSE");
    Use("", "Display USERCODE");
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_NE(p.Pane().find(GetParam().shown), std::string::npos) << p.Pane();
}

INSTANTIATE_TEST_SUITE_P(Forms, KestradUsercodeForms, ::testing::ValuesIn(usercodeForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KestradRun, AReadOutWithoutItsFileFails)
{
    std::string out;
    const std::string none = p.shell.folder.File("none.bjd");
    EXPECT_LT(p.panel->DisplayID(none, out), 0);
    EXPECT_EQ(p.shell.ui.Texts("box").back(), "\r\n\tFile not Found:" + none + "\r\n");
    // The bit read-outs name the file without the frame.
    EXPECT_LT(p.panel->ReadStatusBit(none, out, -1), 0);
    EXPECT_EQ(p.shell.ui.Texts("box").back(), "File not Found:" + none + "\r\n");
    // A file that holds no fuse data: the extractor finds no value.
    const std::string empty = p.shell.folder.File("empty.bjd");
    shelltest::WriteText(empty, "not fuse data\n");
    struct Case {
        const char* name;
        std::function<int()> read;
        const char* box;
    } cases[] = {
        {"ID", [&] { return p.panel->DisplayID(empty, out); }, "\r\n\tError Display ID.\r\n"},
        {"USERCODE",
         [&] {
             return p.panel->DisplayUsercode(empty, p.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256"), 1,
                                             out);
         },
         "\r\n\tError Display Usercode.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.read(), 0);
        EXPECT_EQ(p.shell.ui.Texts("box").back(), c.box) << p.Pane();
    }
}

TEST_F(KestradRun, ASecondRepetitionReusesTheComposedAlgorithmFile)
{
    p.panel->m_run.repetitions = 2;
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    const std::string algorithm = Device()->GetSVPFile() ? Device()->GetSVPFile() : "";
    EXPECT_FALSE(algorithm.empty());
    EXPECT_EQ(p.Count("\r\n\tOperation Done. No error.\r\n"), 2u) << p.Pane();
}

// The status bar tells each repetition with the stop key, and "Ready" once
// the device and once the run has ended.
TEST_F(KestradRun, TheStatusBarFollowsTheRepetitions)
{
    p.panel->m_run.repetitions = 2;
    ASSERT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_EQ(
        p.shell.ui.Texts("status"),
        (std::vector<std::string>{"Processing number 1 of 2 times...Please wait(ESC to stop)",
                                  "Processing number 2 of 2 times...Please wait(ESC to stop)", "Ready", "Ready"}));
}

// A checksum reads a second-generation Zelmo device back: the user is asked
// first, and No ends the check before the cable.
TEST_F(KestradRun, AZelmoReadBackAsksFirst)
{
    DeviceInfo* info = p.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
    ASSERT_NE(info, nullptr);
    info->SetCodeName("Plovik1014");
    Device()->SetName("Plovik1014");
    p.panel->View()[kestrad::kDeviceName].text = "Plovik1014";
    Use("", "Calculate Checksum");
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        p.shell.ui.answers = {answer};
        EXPECT_EQ(p.panel->CheckConfiguration(), answer) << p.Pane();
        const auto asked = p.shell.ui.Texts("yesno");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), "The chosen operation for this Zelmo device may allow the HVOUT pins to glitch high "
                                "during the read back.\r\nIf this is an issue with the board attached to the download "
                                "cable, then click NO.\r\nIs it safe to verify this Zelmo Device ?\r\n");
        const bool verified = p.Pane().find("JTAG Chain Verification. No Error.") != std::string::npos;
        EXPECT_EQ(verified, answer == 1) << p.Pane();
    }
}

TEST_F(KestradRun, AFailingVerifyFailsTheRun)
{
    board->Chain().Device(0).SetReadbackFault(true);
    EXPECT_EQ(p.panel->Download(), 0);
    EXPECT_NE(p.Pane().find("Process Operation Failed."), std::string::npos) << p.Pane();
    EXPECT_NE(p.Pane().find("\r\n\t\tOperation: Unsuccessful.\r\n"), std::string::npos);
    EXPECT_EQ(p.hardware.status, "FAILED");
}

TEST_F(KestradRun, ADownloadWithoutAProjectFailsAndSaysWhatIsMissing)
{
    kestradtest::Panel q;
    ASSERT_EQ(q.panel->Project(), nullptr);
    EXPECT_EQ(q.panel->Download(), 0) << q.Pane();
    EXPECT_NE(q.Pane().find("\r\n\tPlease setup the expected chain configuration.\r\n"), std::string::npos)
        << q.Pane();
    EXPECT_EQ(q.Pane().find("Operation: Successful."), std::string::npos) << q.Pane();
    EXPECT_NE(q.Pane().find("Operation: Unsuccessful."), std::string::npos) << q.Pane();
    EXPECT_EQ(q.hardware.status, "FAILED");
    EXPECT_NE(q.panel->ExitCode(), 0);
}

TEST_F(KestradRun, ProgrammingWithoutADataFileIsRefusedBeforeTheCable)
{
    Use("", "Erase,Program,Verify");
    EXPECT_EQ(p.panel->Download(), 0);
    EXPECT_NE(p.Pane().find("\r\n\tPlease Enter the Data File.\r\n"), std::string::npos) << p.Pane();
    EXPECT_EQ(p.Pane().find("Chain Verification"), std::string::npos);
    EXPECT_EQ(FuseRows(), std::vector<std::string>(8, "FFFFFFFF"));
}

// The chain is verified a second time with the pins at rest before the
// check gives up, and the failure is logged, not boxed.
TEST_F(KestradRun, AWrongIdcodeFailsTheConfigurationCheck)
{
    board->Chain().Device(0).SetIdcode(0x12345679);
    EXPECT_EQ(p.panel->Download(), 0) << p.Pane();
    EXPECT_EQ(p.Pane().find("Operation: Successful."), std::string::npos);
    EXPECT_EQ(p.Count("0x12345679"), 2u) << p.Pane();
    EXPECT_EQ(p.Count("\r\nCheck configuration setup: Unsuccessful.\r\n"), 1u) << p.Pane();
    EXPECT_EQ(p.Count("Unsuccessful.\r\n\r\n"), 0u) << p.Pane();
    EXPECT_EQ(p.Count("use diagnostic"), 0u) << p.Pane();
    EXPECT_EQ(kestrad::PinList(*p.panel->Project()),
              (std::vector<std::string>{"QOREN=0", "TMS=0", "TCK=0", "TDI=0", "TDO=0", "CableEN=1", "TRST=0"}));
}

struct LimitCase {
    const char* name;
    int limit;
    std::size_t failures;
};

class KestradRunLimits : public KestradRun, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(KestradRunLimits, FailedRepetitionsStopAtTheErrorLimit)
{
    board->Chain().Device(0).SetReadbackFault(true);
    p.panel->m_run.repetitions = 3;
    p.panel->m_run.stopOnErrors = GetParam().limit;
    EXPECT_EQ(p.panel->Download(), 0);
    EXPECT_EQ(p.Count("Process Operation Failed."), GetParam().failures) << p.Pane();
}

INSTANTIATE_TEST_SUITE_P(Limits, KestradRunLimits,
                         ::testing::Values(LimitCase{"LimitOne", 1, 1}, LimitCase{"LimitTen", 10, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop signal that comes as the device's pass is told: after the
// device's last check, before the run's closing line.
class StopAfterThePassUi : public tarkon::RecordingShellUi {
public:
    explicit StopAfterThePassUi(std::atomic<bool>& stop) : m_stop(stop) {}
    void ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text) override
    {
        tarkon::RecordingShellUi::ReplaceStatusPaneText(from, to, text);
        if (armed && text.find("Operation Done. No error.") != std::string::npos)
            m_stop = true;
    }
    bool armed = false;

private:
    std::atomic<bool>& m_stop;
};

// The run's last line and exit code follow every failure it met: a verify
// that failed, one that continue-on-error passed over (the USERCODE check
// after it finds nothing wrong), and a stop that came after the device
// passed; no success line comes before any of them.
TEST_F(KestradRun, TheClosingLineAndExitCodeNameWhatTheRunMet)
{
    struct Case {
        const char* name;
        const char* operation;
        bool continueOnError;
        bool stopAfterThePass;
        const char* deviceSaid;
        const char* closing;
        int exitCode;
    };
    const char* const errors = "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n";
    const Case cases[] = {
        {"passes", "Erase,Program,Verify", false, false, "Operation Done. No error.",
         "\r\n\t\tOperation: Successful.\r\n", 0},
        {"verifyFails", "Verify Only", false, false, "Process Operation Failed.",
         "\r\n\t\tOperation: Unsuccessful.\r\n", -11},
        {"verifyPassedOver", "Verify Only", true, false, errors, "\r\n\t\tOperation: Unsuccessful.\r\n", -11},
        {"stopAfterThePass", "Erase,Program,Verify", false, true, "Operation Done. No error.",
         "\r\nProcess aborted by user.\r\n", -11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kestradtest::Panel q;
        StopAfterThePassUi ui(q.shell.context.g_bUserAbort);
        q.shell.context.ui = &ui;
        std::string error;
        std::shared_ptr<sim::SimBoard> erased = sim::SimBoard::Parse(kestradtest::Sf256Board(), "SF-256 board", error);
        ASSERT_TRUE(erased) << error;
        sim::SetCurrentBoard(erased);
        dialogs::WritePortCableSetting(q.shell.context, dialogs::kKeyCable, "SIM");
        q.Choose("sf256");
        q.panel->View()[kestrad::kDataFile].text = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
        q.panel->View().operations.entries = {c.operation};
        q.panel->View().operations.selected = 0;
        q.panel->Project()->GetOptions()->SetContinueOnError(c.continueOnError ? 1 : 0);
        q.panel->m_bContinueOnError = c.continueOnError;
        ui.armed = c.stopAfterThePass;
        EXPECT_EQ(q.panel->Download(), c.exitCode == 0 ? 1 : 0) << ui.Pane();
        const std::string& pane = ui.Pane();
        const std::size_t device = pane.find("\r\nDevice1 sf256:");
        ASSERT_NE(device, std::string::npos) << pane;
        EXPECT_NE(pane.find(c.deviceSaid, device), std::string::npos) << pane;
        const std::string closing = c.closing;
        ASSERT_GE(pane.size(), closing.size()) << pane;
        EXPECT_EQ(pane.substr(pane.size() - closing.size()), closing) << pane;
        if (c.exitCode != 0) {
            EXPECT_EQ(pane.find("Operation: Successful.", device), std::string::npos) << pane;
        }
        EXPECT_EQ(q.panel->ExitCode(), c.exitCode);
        q.shell.context.ui = &q.shell.ui;
    }
}

TEST_F(KestradRun, AbortAnsweredNoGoesOn)
{
    p.shell.ui.answers.push_back(0); // "Abort Operation?" No
    p.panel->RequestAbort();
    EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_EQ(FuseRows(), RowsOfTheJedecFile());
}

TEST_F(KestradRun, AnAbortEndsTheRunUnpassedAndKeepsTheProjectPins)
{
    p.shell.ui.answers.push_back(1); // "Abort Operation?" Yes
    p.panel->RequestAbort();
    XcfProjectOption* options = p.panel->Project()->GetOptions();
    options->DeletePin("TRST");
    options->AddPin("TRST", HIGH);
    EXPECT_EQ(p.panel->Download(), 0);
    EXPECT_NE(p.Pane().find("\r\nProcess aborted by user.\r\n"), std::string::npos) << p.Pane();
    EXPECT_EQ(p.Pane().find("Operation: Successful."), std::string::npos);
    // The run held TRST low on its own copy of the pins.
    EXPECT_EQ(options->GetPinState("TRST"), HIGH);
    EXPECT_EQ(FuseRows(), std::vector<std::string>(8, "FFFFFFFF"));
}

} // namespace

namespace {

// A STAPL program for the device: its IDCODE compared with the given one.
std::string IdcodeProgram(const char* idcode)
{
    return std::string("ACTION CHECK_IDCODE = P;\nPROCEDURE P;\nBOOLEAN ID[32];\n"
                       "IRSCAN 8, $01;\nDRSCAN 32, $00000000, CAPTURE ID[31..0];\n"
                       "IF (INT(ID[31..0]) != INT($") +
           idcode + ")) THEN EXIT 6;\nEXIT 0;\nENDPROC;\n";
}

TEST_F(KestradRun, AStaplDevicePlaysItsAction)
{
    struct Case {
        const char* idcode;
        const char* operation;
        int result;
    } cases[] = {{"3C7E2EFB", "CHECK_IDCODE \"Check the IDCODE\"", 1},
                 {"3C7E2EFC", "CHECK_IDCODE", 0},
                 {"3C7E2EFC", "\"only a description\"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.idcode) + " " + c.operation);
        const std::string file = p.shell.folder.File("check.stp");
        shelltest::WriteText(file, IdcodeProgram(c.idcode));
        Device()->SetName("JTAG-STAPL");
        Device()->SetFamily("");
        Use(file, c.operation);
        EXPECT_EQ(p.panel->Download(), c.result) << p.Pane();
    }
}

TEST_F(KestradRun, AnSvfDevicePlaysItsFile)
{
    struct Case {
        const char* idcode;
        int result;
    } cases[] = {{"3C7E2EFB", 1}, {"3C7E2EFC", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idcode);
        const std::string file = p.shell.folder.File("check.SVF");
        shelltest::WriteText(file, std::string("SIR 8 TDI (01);\nSDR 32 TDI (00000000) TDO (") + c.idcode +
                                       ") MASK (FFFFFFFF);\n");
        Device()->SetName("JTAG-SVF");
        Device()->SetFamily("");
        Use(file, "Process SVF");
        EXPECT_EQ(p.panel->Download(), c.result) << p.Pane();
    }
}

// Every run's check judges the data file by Kestrad's rules, also when the
// file is unchanged since the last run.
TEST_F(KestradRun, EveryCheckJudgesTheDataFileInKestradsWords)
{
    // A family whose JEDEC file can be made a bitstream: a burst run wants that.
    p.shell.context.g_pDeviceList->GetFamily("SimFuse")->SetBitstreamModelTemplate("Rovip Template");
    std::string example;
    {
        std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed", std::ios::binary);
        example.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t g = example.find("G0*");
    ASSERT_NE(g, std::string::npos);
    const std::string otp = p.shell.folder.File("otp.jed");
    std::ofstream(otp, std::ios::binary) << std::string(example).replace(g, 3, "G2*");
    struct Case {
        const char* name;
        std::string file;
        const char* operation;
        std::string box;
    };
    const std::string jedec = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
    const Case cases[] = {
        {"burst", jedec, "Burst Program,Verify",
         "File " + jedec + "\r\nJedec File is not supported in this operation.\r\nPlease convert to the bitstream "
                           "file first."},
        {"otp", otp, "Erase,Program,Verify",
         "File " + otp + "\r\nThe OTP (one time programmable) option is enabled.\r\nSelect the corresponding "
                         "operation in the Advanced Security Production Programming Mode.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.file, c.operation);
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(p.panel->Download(), 0) << p.Pane();
            ASSERT_FALSE(p.shell.ui.Texts("box").empty());
            EXPECT_EQ(p.shell.ui.Texts("box").back(), c.box) << "run " << run;
        }
    }
    EXPECT_EQ(FuseRows(), std::vector<std::string>(8, "FFFFFFFF")) << "nothing reached the device";
}

// The check sets the cable up, then switches the socket's supply on before
// it verifies the chain.
TEST_F(KestradRun, TheCheckPowersTheSocketBeforeItVerifiesTheChain)
{
    p.hardware.calls.clear();
    EXPECT_EQ(p.panel->CheckConfiguration(), 1) << p.Pane();
    EXPECT_EQ(p.hardware.calls, (std::vector<std::string>{"init cable", "vcc on"}));
    EXPECT_NE(p.Pane().find("JTAG Chain Verification. No Error."), std::string::npos) << p.Pane();
}

// A check that fails at a device step ends before the cable is touched; one
// whose cable does not come up ends with the socket unpowered.
TEST_F(KestradRun, ACheckThatFailsBeforeTheTailLeavesCableAndSupplyAlone)
{
    struct Case {
        const char* name;
        std::string file;
        int cable;
        std::vector<std::string> calls;
    } cases[] = {
        {"a data file that is not there", p.shell.folder.File("none.jed"), 1, {}},
        {"no data file", "", 1, {}},
        {"no cable", std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed", 0, {"init cable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.file, "Erase,Program,Verify");
        p.hardware.calls.clear();
        p.hardware.cableResult = c.cable;
        const uint64_t edges = board->Chain().RisingEdges();
        EXPECT_EQ(p.panel->CheckConfiguration(), 0) << p.Pane();
        EXPECT_EQ(p.hardware.calls, c.calls);
        EXPECT_EQ(board->Chain().RisingEdges(), edges) << "the board was not reached";
    }
}

// An SVF file without an instruction scan fails the check in the log alone,
// closed for the diagnosis.
TEST_F(KestradRun, AnSvfDeviceWithoutAnInstructionLengthFailsTheCheck)
{
    const std::string file = p.shell.folder.File("noir.svf");
    shelltest::WriteText(file, "SDR 32 TDI (00000000);\n");
    Device()->SetName("JTAG-SVF");
    Device()->SetFamily("");
    Use(file, "Process SVF");
    EXPECT_EQ(p.panel->CheckConfiguration(), 0);
    EXPECT_EQ(p.Count("\r\nDevice1 JTAG-SVF: File " + file + ": Failed to read the Instruction Length.\r\n"), 1u)
        << p.Pane();
    EXPECT_EQ(p.Count("\r\nCheck configuration setup: Unsuccessful.\r\n(use diagnostic for more details).\r\n"), 1u)
        << p.Pane();
    EXPECT_TRUE(p.shell.ui.Texts("box").empty());
}

// A device name typed over the project's that the database lacks fails the
// check: with a data file in the log alone, without one boxed as well.
TEST_F(KestradRun, ATypedDeviceTheDatabaseLacksFailsTheCheck)
{
    p.panel->View()[kestrad::kDeviceName].text = "SF-999";
    p.panel->OnDeviceChanged();
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "data file" : "no data file");
        const std::size_t boxes = p.shell.ui.Texts("box").size();
        Use(withFile ? std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed" : "", "Erase,Program,Verify");
        const std::size_t closings = p.Count("\r\nCheck configuration setup: Unsuccessful.\r\n");
        EXPECT_EQ(p.panel->CheckConfiguration(), 0);
        const std::string line = std::string(withFile ? "\r\n" : "\r\n\t") +
                                 "Device1 SF-999: is invalid or not supported in this version.\r\n";
        EXPECT_NE(p.Pane().find(line), std::string::npos) << p.Pane();
        EXPECT_EQ(p.Count("\r\nCheck configuration setup: Unsuccessful.\r\n"), closings + 1) << p.Pane();
        EXPECT_EQ(p.Pane().find("Chain Verification"), std::string::npos) << p.Pane();
        EXPECT_EQ(p.shell.ui.Texts("box").size(), boxes + (withFile ? 0u : 1u));
    }
}

// A security operation without the device's keys fails the check; when
// continue-on-error takes the run past it, the device still does not run.
TEST_F(KestradRun, ASecurityOperationWithoutKeysEndsTheDeviceBeforeItRuns)
{
    const std::string op = "Security Feature Row Protect Key Compare";
    ASSERT_EQ(IsSecurityInst(op.c_str()), 1);
    Use("", op);
    p.panel->m_bContinueOnError = true;
    p.panel->Project()->GetOptions()->SetContinueOnError(true);
    EXPECT_LT(p.panel->Download(), 1) << p.Pane();
    EXPECT_EQ(p.Count("\r\nCheck configuration setup: Unsuccessful.\r\n"), 1u) << p.Pane();
    EXPECT_EQ(p.Count("\r\nDevice1 sf256: Failed to read the Security setup structure.\r\nThe structure can be "
                      "setup in Device Information Dialog.\r\n"),
              2u)
        << p.Pane();
    EXPECT_NE(p.Pane().find("\r\n\tOperation Done.\r\nThere are errors"), std::string::npos) << p.Pane();
}

// Between an algorithm device's repetitions the supply goes off and on again
// only when the user asked for it.
TEST_F(KestradRun, PowerOffBetweenRepetitionsCyclesTheSupply)
{
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "power off between" : "supply kept on");
        p.hardware.calls.clear();
        const std::size_t before = p.Count("\r\n\tOperation Done. No error.\r\n");
        p.panel->m_run.repetitions = 2;
        p.panel->m_run.powerOffBetween = off;
        p.panel->m_run.delayBetween = 1;
        p.panel->m_run.delayAfterPowerOn = 1;
        EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
        const auto& calls = p.hardware.calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "vcc off"), off ? 1 : 0);
        EXPECT_EQ(p.Count("\r\n\tOperation Done. No error.\r\n") - before, 2u) << p.Pane();
    }
}

// Devices that run nothing pass with their device line and elapsed time
// alone; an SVF compare passed over under continue-on-error says so.
TEST_F(KestradRun, TheRouteDecidesWhatADeviceRunsAndSays)
{
    const std::string svf = p.shell.folder.File("check.svf");
    shelltest::WriteText(svf, "SIR 8 TDI (01);\nSDR 32 TDI (00000000) TDO (3C7E2EFC) MASK (FFFFFFFF);\n");
    struct Case {
        const char* name;
        const char* device;
        const char* operation;
        bool continueOnError;
        int result;
        const char* said;
        const char* ending;
    };
    const std::vector<Case> cases = {
        {"no-op device", "JTAG-NOP", "Bypass", false, 1, nullptr, "\r\n\t\tOperation: Successful.\r\n"},
        {"SVF not asked to play", "JTAG-SVF", "Bypass", false, 1, nullptr, "\r\n\t\tOperation: Successful.\r\n"},
        {"SVF compare passed over", "JTAG-SVF", "Process SVF", true, 0,
         "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kestradtest::Panel q;
        dialogs::WritePortCableSetting(q.shell.context, dialogs::kKeyCable, "SIM");
        q.Choose("sf256");
        XcfChainDev* device = q.panel->Project()->GetChain(0)->GetDevice(0);
        device->SetName(c.device);
        device->SetFamily("");
        q.panel->View()[kestrad::kDataFile].text = svf;
        q.panel->View().operations.entries = {c.operation};
        q.panel->View().operations.selected = 0;
        q.panel->Project()->GetOptions()->SetContinueOnError(c.continueOnError ? 1 : 0);
        q.panel->m_bContinueOnError = c.continueOnError;
        EXPECT_EQ(q.panel->Download(), c.result) << q.Pane();
        const std::string line = std::string("\r\nDevice1 ") + c.device + ":" + c.operation + "\r\n";
        const std::size_t at = q.Pane().find(line);
        ASSERT_NE(at, std::string::npos) << q.Pane();
        if (c.said) {
            EXPECT_NE(q.Pane().find(c.said, at), std::string::npos) << q.Pane();
        } else {
            EXPECT_EQ(q.Pane().find("Operation Done", at), std::string::npos) << q.Pane();
            EXPECT_EQ(q.hardware.status, "PASSED");
        }
        if (c.ending)
            EXPECT_NE(q.Pane().find(c.ending, at), std::string::npos) << q.Pane();
        EXPECT_NE(shelltest::ReadText(q.shell.context.g_strLogFileName).find("\tElapsed time:(00:0"), std::string::npos);
    }
}

// The IEEE 1532 CPLD set up on the panel as a user does: its BSDL file, its
// ISC data file and the PROGRAM action.
class KestradIscRun : public KestradRun {
protected:
    void SetUp() override
    {
        KestradRun::SetUp();
        std::string error;
        board = sim::SimBoard::Load(kBoards + "cpld1532.json", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        p.Choose("JTAG-ISC");
        kestrad::PanelView& v = p.panel->View();
        v[kestrad::kBsdlFile].text = kBoards + "cpld1532.bsd";
        p.panel->OnUpdateBsdlFile();
        v[kestrad::kIscInputFile].text = kBoards + "cpld1532_program.isc";
        ASSERT_EQ(p.panel->OnUpdateIscDataFile(), 0) << p.Pane();
        v.selectedAction = "PROGRAM";
        // Saving stores the action tree's choice into the project's device.
        p.ui.files.push_back(p.shell.folder.File("cpld.xcf"));
        p.panel->SaveChainFileAs();
        ASSERT_STREQ(Device()->GetOperation(), "PROGRAM");
    }
    const std::string kBoards = std::string(TARKON_SOURCE_DIR) + "/sim/boards/";
    const std::vector<std::string> kProgrammed = {"12345678", "9ABCDEF0", "0F0F0F0F", "F0F0F0F0",
                                                  "DEADBEEF", "00000000", "FFFFFFFF", "A5A5A5A5"};
};

TEST_F(KestradIscRun, TheProgramActionProgramsTheCpldAndPasses)
{
    EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_EQ(FuseRows(), kProgrammed);
    EXPECT_EQ(p.Count("\r\nIEEE 1532 Download Operation: Start\r\n"), 1u) << p.Pane();
    EXPECT_EQ(p.hardware.status, "PASSED");
}

// What the route says of its end, with and without continue on error.
TEST_F(KestradIscRun, TheRouteSaysHowTheChainEnded)
{
    struct Case {
        const char* name;
        bool fault, continueOnError;
        const char* said;
    } cases[] = {
        {"passed", false, false, "\r\n\tOperation Done. No errors.\r\n"},
        {"passed, errors ignored", false, true, "\r\n\tOperation Done. Ignored errors.\r\n"},
        {"failed", true, false, "\r\n\tOperation fail (see log file for more details).\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->Chain().Device(0).SetReadbackFault(c.fault);
        p.panel->m_bContinueOnError = c.continueOnError;
        const std::size_t before = p.Pane().size();
        EXPECT_EQ(p.panel->Download(), c.fault ? 0 : 1) << p.Pane();
        const std::string pane = p.Pane().substr(before);
        EXPECT_NE(pane.find(c.said), std::string::npos) << pane;
        EXPECT_EQ(pane.find("No error.\r\n"), std::string::npos) << pane;
    }
}

TEST_F(KestradIscRun, RepetitionsRunTheChainAgainWithTheAbortHint)
{
    p.panel->m_run.repetitions = 3;
    p.panel->m_run.delayBetween = 5;
    EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_EQ(FuseRows(), kProgrammed);
    // One run of the programming unit, three repetitions inside it.
    EXPECT_EQ(p.Count("\r\nIEEE 1532 Download Operation: Start\r\n"), 1u) << p.Pane();
    const std::vector<std::string> shown = p.shell.ui.Texts("wait");
    for (int i = 1; i <= 3; ++i) {
        const std::string text = "Processing number " + std::to_string(i) + " of 3 times...Please wait (Abort to Stop)";
        EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << text;
    }
}

TEST_F(KestradIscRun, AFailedRepetitionFailsTheRunAndReleasesTheContext)
{
    p.panel->m_run.repetitions = 3;
    board->Chain().Device(0).SetReadbackFault(true);
    EXPECT_EQ(p.panel->Download(), 0) << p.Pane();
    EXPECT_EQ(p.hardware.status, "FAILED");
    EXPECT_NE(p.Pane().find("\r\n\t\tOperation: Unsuccessful.\r\n"), std::string::npos) << p.Pane();
}

// The CPLD programs once, then reads back wrong from its second erase on:
// the second of three repetitions fails.
class KestradIscSecondRunFails : public KestradIscRun {
protected:
    void SetUp() override
    {
        KestradIscRun::SetUp();
        BsUnit::Reset();
        sim::SimDevice& cpld = board->Chain().Device(0);
        cpld.SetEraseHook([this, &cpld] {
            // The first run's context is alive while the second runs.
            if (++erases == 2) {
                heldAtSecondRun = BsUnit::Get().Handles().Holds(1);
                cpld.SetReadbackFault(true);
            }
        });
        p.panel->m_run.repetitions = 3;
        p.panel->m_run.delayBetween = 5;
    }
    std::vector<std::string> Shown() const { return p.shell.ui.Texts("wait"); }
    bool WasShown(int i) const
    {
        const std::string text = "Processing number " + std::to_string(i) + " of 3 times...Please wait (Abort to Stop)";
        const std::vector<std::string> shown = Shown();
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    int erases = 0;
    bool heldAtSecondRun = false;
};

TEST_F(KestradIscSecondRunFails, TheUnitsCodeEndsTheRepetitionsAndItsContextIsReleased)
{
    std::unique_ptr<IscChain> chain = svfgen::BuildIscChainModel(p.shell.context, p.panel->Project());
    ASSERT_TRUE(chain);
    // The check prepares the cable as the download loop has it before a run.
    ASSERT_EQ(p.panel->CheckConfiguration(), 1) << p.Pane();
    const std::string checked = p.Pane();
    const int result = p.panel->IEEE1532Download(chain.get(), 1);
    EXPECT_EQ(result, kScanUnitRunErrors) << p.shell.Log();
    EXPECT_EQ(erases, 2);
    EXPECT_TRUE(heldAtSecondRun);
    EXPECT_FALSE(BsUnit::Get().Handles().Holds(1));
    EXPECT_TRUE(WasShown(1));
    EXPECT_TRUE(WasShown(2));
    EXPECT_FALSE(WasShown(3));
    // The unit reports the failure in the log; the loop adds nothing.
    EXPECT_EQ(p.Pane().substr(checked.size()), "\r\nIEEE 1532 Download Operation: Start\r\n");
    const std::string log = p.shell.Log();
    EXPECT_NE(log.find("Error: jtag exporter: procedure = proc_verify"), std::string::npos) << log;
}

TEST_F(KestradIscSecondRunFails, TheDownloadFailsAndAFreshRunProgramsAgain)
{
    EXPECT_EQ(p.panel->Download(), 0) << p.Pane();
    EXPECT_EQ(erases, 2);
    EXPECT_FALSE(WasShown(3));
    EXPECT_EQ(p.hardware.status, "FAILED");
    EXPECT_NE(p.Pane().find("\r\n\t\tOperation: Unsuccessful.\r\n"), std::string::npos) << p.Pane();
    EXPECT_EQ(p.Pane().find("Operation Done."), std::string::npos) << p.Pane();
    EXPECT_FALSE(BsUnit::Get().Handles().Holds(1));

    // The board mended, the next download starts with a context of its own.
    board->Chain().Device(0).SetEraseHook(nullptr);
    board->Chain().Device(0).SetReadbackFault(false);
    p.panel->m_run.repetitions = 1;
    EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_EQ(FuseRows(), kProgrammed);
    EXPECT_EQ(p.hardware.status, "PASSED");
}

TEST_F(KestradIscRun, AnAbortIsNoPassAndLeavesTheCpldUnprogrammed)
{
    p.panel->RequestAbort();
    EXPECT_EQ(p.panel->Download(), 0) << p.Pane();
    EXPECT_NE(p.Pane().find("\r\nProcess aborted by user.\r\n"), std::string::npos) << p.Pane();
    EXPECT_EQ(FuseRows(), std::vector<std::string>(8, "FFFFFFFF"));
    EXPECT_NE(p.hardware.status, "PASSED");
}

// The real clock, but the wait between repetitions takes no time and lets
// the user stop meanwhile.
class StopDuringWait final : public platform::Clock {
public:
    StopDuringWait(std::chrono::milliseconds wait, std::function<void()> stop) : m_wait(wait), m_stop(std::move(stop)) {}
    Duration Now() override { return m_real.Now(); }
    void BusyWait(Duration d) override
    {
        if (d != m_wait)
            return m_real.BusyWait(d);
        ++waits;
        m_stop();
    }
    void Sleep(Duration d) override { m_real.Sleep(d); }
    int64_t WallSeconds() override { return m_real.WallSeconds(); }
    int waits = 0;

private:
    platform::SteadyClock m_real;
    const Duration m_wait;
    const std::function<void()> m_stop;
};

TEST_F(KestradIscRun, AStopDuringTheWaitBetweenRepetitionsComesBeforeTheNextRun)
{
    int erases = 0;
    board->Chain().Device(0).SetEraseHook([&erases] { ++erases; });
    p.panel->m_run.repetitions = 3;
    p.panel->m_run.delayBetween = 500;
    StopDuringWait clock(std::chrono::milliseconds(500), [this] { p.panel->RequestAbort(); });
    const platform::ScopedClock timed(clock);
    EXPECT_EQ(p.panel->Download(), 0) << p.Pane();
    EXPECT_EQ(clock.waits, 1);
    EXPECT_EQ(erases, 1) << "the second run never started";
    EXPECT_NE(p.Pane().find("\r\nProcess aborted by user.\r\n"), std::string::npos) << p.Pane();
    EXPECT_NE(p.hardware.status, "PASSED");
}

TEST_F(KestradIscRun, TheFlagChoosesTheTapStatesOnly)
{
    // A null chain is no error; nothing runs.
    EXPECT_EQ(p.panel->IEEE1532Download(nullptr, 0), 1);
    EXPECT_EQ(p.panel->IEEE1532Download(nullptr, 1), 1);
    EXPECT_EQ(p.Pane().find("IEEE 1532 Download Operation: Start"), std::string::npos) << p.Pane();

    // The project's end state holds with the flag; without it the run ends
    // in Run-Test/Idle whatever the project says.
    XcfProjectOption* options = p.panel->Project()->GetOptions();
    options->SetAvoidTLR(0);
    options->SetStartTAP("TLR");
    options->SetEndTAP("TLR");
    ASSERT_EQ(p.panel->CheckConfiguration(), 1) << p.Pane();
    std::unique_ptr<IscChain> chain = svfgen::BuildIscChainModel(p.shell.context, p.panel->Project());
    ASSERT_TRUE(chain);
    EXPECT_EQ(p.panel->IEEE1532Download(chain.get(), 1), 1) << p.shell.Log();
    EXPECT_EQ(board->Chain().State(), sim::TapState::TestLogicReset);
    EXPECT_EQ(p.panel->IEEE1532Download(chain.get(), 0), 1) << p.shell.Log();
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
}

TEST_F(KestradRun, AnIeee1532DeviceWithoutBsdlFileFailsTheCheckInKestradsWords)
{
    p.Choose("JTAG-ISC");
    p.panel->View()[kestrad::kBsdlFile].text = "";
    p.panel->OnUpdateBsdlFile();
    Device()->GetByPass()->SetInstrLen(8);
    Device()->SetOperation("Erase,Program,Verify");
    EXPECT_EQ(p.panel->CheckConfiguration(), 0);
    EXPECT_NE(p.Pane().find(" JTAG-ISC: BSDL File not found or invalid.\r\n"), std::string::npos) << p.Pane();
    EXPECT_EQ(p.Pane().find("Unsuccessful"), std::string::npos) << p.Pane();
}

// A read action would write over the output ISC file: the user is asked
// first, and No fails the check before the cable is touched.
TEST_F(KestradRun, AnIeee1532ReadActionAsksBeforeOverwritingItsOutputFile)
{
    const std::string output = p.shell.folder.File("out.isc");
    shelltest::WriteText(output, "kept");
    struct Case {
        const char* operation;
        bool exists;
        bool asked;
    };
    const Case cases[] = {{" Read ", true, true}, {"PROGRAM", true, false}, {"READ", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        kestradtest::Panel q;
        q.Choose("JTAG-ISC");
        q.panel->View()[kestrad::kBsdlFile].text = std::string(TARKON_SOURCE_DIR) + "/sim/boards/cpld1532.bsd";
        q.panel->OnUpdateBsdlFile();
        const std::string path = c.exists ? output : q.shell.folder.File("none.isc");
        q.panel->View()[kestrad::kIscOutputFile].text = path;
        XcfChainDev* device = q.panel->Project()->GetChain(0)->GetDevice(0);
        device->SetOperation(c.operation);
        q.shell.ui.answers = {0};
        const int rc = q.panel->CheckConfiguration();
        EXPECT_EQ(std::string(device->GetISCOutputDataFile()), path);
        const auto asked = q.shell.ui.Texts("yesno");
        const std::string question = path + "\r\nThis file already exists.\r\nOverwrite existing file?";
        EXPECT_EQ(std::find(asked.begin(), asked.end(), question) != asked.end(), c.asked) << q.Pane();
        if (c.asked) {
            EXPECT_EQ(rc, 0);
            EXPECT_NE(q.Pane().find("\r\nCheck configuration setup: Unsuccessful.\r\n"), std::string::npos);
        }
    }
    EXPECT_EQ(shelltest::ReadText(output), "kept");
}

TEST_F(KestradRun, AutoScanTakesTheBoardsDevice)
{
    XcfProject* before = p.panel->Project();
    EXPECT_EQ(p.panel->AutoScan(), 1) << p.Pane();
    EXPECT_NE(p.panel->Project(), before);
    EXPECT_EQ(p.panel->m_strDeviceName, "sf256");
    EXPECT_EQ(std::string(Device()->GetName()), "sf256");
    EXPECT_EQ(p.panel->View().title, "New Scan Configuration Setup*");
    EXPECT_NE(p.Pane().find("\r\nAuto Scan Device: Successful.\r\n"), std::string::npos);
}

TEST_F(KestradRun, AFailedAutoScanKeepsTheProject)
{
    board->Chain().SetStuckTdo(true);
    XcfProject* before = p.panel->Project();
    EXPECT_EQ(p.panel->AutoScan(), 0);
    EXPECT_EQ(p.panel->Project(), before);
    EXPECT_NE(p.Pane().find("Failed to scan board (use diagnostic for more details)."), std::string::npos) << p.Pane();
}

TEST_F(KestradRun, DiagnosisShowsTheExpectedAndTheScannedChain)
{
    EXPECT_EQ(p.panel->DiagnoseBoard(), 0);
    EXPECT_EQ(p.ui.diagnosed, (std::vector<std::string>{"sf256", "sf256"})) << p.Pane();
    EXPECT_NE(p.Pane().find("The code can not pin-point the exact location of the problem"), std::string::npos);
}

TEST_F(KestradRun, DiagnosisOfABrokenChainWalksASkeleton)
{
    board->Chain().SetStuckTdo(true);
    EXPECT_EQ(p.panel->DiagnoseBoard(), 0);
    ASSERT_EQ(p.ui.diagnosed.size(), 2u);
    EXPECT_EQ(p.ui.diagnosed[0], "sf256");
    EXPECT_NE(p.ui.diagnosed[1], "sf256");
}

// The scanned project's pins follow the panel's QOREN and TRST wiring and
// the cable; the diagnosis ties an unwired TRST low, the auto scan leaves it
// absent.
TEST_F(KestradRun, ScanPinsFollowThePanelsWiring)
{
    struct Case {
        const char* name;
        bool qorenWired;
        int qorenState;
        bool trstWired;
        int trstState;
        const char* cable;
        std::vector<std::string> autoScan;
        int qorenAfter;
        std::vector<std::string> diagnosis;
    };
    const std::vector<Case> cases = {
        {"nothing wired", false, 8, false, 8, "SIM", {"TMS=0", "TCK=0", "TDI=0", "TDO=0", "TRST=8"}, 8,
         {"QOREN=0", "TMS=0", "TCK=0", "TDI=0", "TDO=0", "TRST=0"}},
        {"both high, own cable", true, 1, true, 1, "BRENVOK",
         {"QOREN=1", "TMS=0", "TCK=0", "TDI=0", "TDO=0", "CableEN=1", "TRST=1"}, 1,
         {"QOREN=0", "TMS=0", "TCK=0", "TDI=0", "TDO=0", "CableEN=1", "TRST=1"}},
        {"both low", true, 0, true, 0, "SIM", {"QOREN=0", "TMS=0", "TCK=0", "TDI=0", "TDO=0", "TRST=0"}, 0,
         {"QOREN=0", "TMS=0", "TCK=0", "TDI=0", "TDO=0", "TRST=0"}},
        {"TRST left floating", false, 8, true, 5, "SIM", {"TMS=0", "TCK=0", "TDI=0", "TDO=0", "TRST=8"}, 8,
         {"QOREN=0", "TMS=0", "TCK=0", "TDI=0", "TDO=0", "TRST=8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kestradtest::Panel q;
        dialogs::WritePortCableSetting(q.shell.context, dialogs::kKeyCable, "SIM");
        q.Choose("sf256");
        q.hardware.cable = c.cable;
        q.panel->m_bQORENConnected = c.qorenWired;
        q.panel->m_nQORENState = c.qorenState;
        q.panel->m_bTRSTConnected = c.trstWired;
        q.panel->m_nTRSTState = c.trstState;
        EXPECT_EQ(q.panel->DiagnoseBoard(), 0);
        EXPECT_EQ(q.ui.diagnosedPins, c.diagnosis) << q.Pane();
        ASSERT_EQ(q.panel->AutoScan(), 1) << q.Pane();
        EXPECT_EQ(kestrad::PinList(*q.panel->Project()), c.autoScan);
        EXPECT_EQ(q.panel->m_nQORENState, c.qorenAfter);
    }
}

// An expected project of two chains is scanned a second time with QOREN high.
TEST_F(KestradRun, DiagnosisOfTwoChainsScansAgainWithQorenHigh)
{
    XcfChain* second = p.panel->Project()->NewChain();
    XcfChainDev* device = second->NewDevice();
    device->SetPos(1);
    device->SetName("sf256");
    EXPECT_EQ(p.panel->DiagnoseBoard(), 0);
    ASSERT_FALSE(p.ui.diagnosedPins.empty()) << p.Pane();
    EXPECT_EQ(p.ui.diagnosedPins.front(), "QOREN=1");
}

TEST_F(KestradRun, DiagnosisWithoutAProjectAsksForTheExpectedChain)
{
    kestradtest::Panel q;
    ASSERT_EQ(q.panel->Project(), nullptr);
    EXPECT_EQ(q.panel->DiagnoseBoard(), 0);
    const char* text = "\r\n\tPlease setup the expected chain configuration.\r\n";
    EXPECT_EQ(q.shell.ui.Texts("box"), (std::vector<std::string>{text}));
    EXPECT_NE(q.Pane().find(text), std::string::npos) << q.Pane();
    EXPECT_TRUE(q.ui.diagnosed.empty());
}

} // namespace
