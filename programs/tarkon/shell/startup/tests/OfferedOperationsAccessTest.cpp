// Every operation the device database offers the families of the programmer
// unit's access lists, as a user starts it from the command line: run on the
// family's socket board, or written as an SVF file and played there. Each
// ends in success, or in a refusal that names its reason.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;

// Where a data file's fuses land on the part, as the family's reader cuts
// the file: row by row from the file's last row at address 0, row by row in
// file order, or (by the part's JDF) fuse r + 8k as bit k of row r.
enum class Layout { kLastRowFirst, kInOrder, kInterleaved };

struct Socket {
    const char* family;
    Member part;
    const char* board; // in sim/boards; empty: a part that only answers with its ID code
    int rows;
    int width;
    Layout layout = Layout::kLastRowFirst;
};

const Socket kSockets[] = {
    {"KestradSerial", {"KestradSerial", "ks64", "0x1A400EFB", 8, "SIM8", "KS64-SIM8"}, "kestrad_serial.json", 8, 32},
    {"KestradByteWide", {"KestradByteWide", "kb256", "0x1A4A0EFB", 8, "SIM8", "KB256-SIM8"}, "kestrad_bytewide.json",
     8, 32},
    {"Custom", {"Custom", "customjtag", "0x1A480EFB", 8, "SIM8", "CUSTOMJTAG-SIM8"}, "", 8, 32},
    {"KestradFpga", {"KestradFpga", "kf1k", "0x1A410EFB", 8, "SIM8", "KF1K-SIM8"}, "kestrad_fpga.json", 8, 32},
    {"PelmorSim", {"PelmorSim", "pm32", "0x1A420EFB", 8, "SIM8", "PM32-SIM8"}, "kestrad_pelmor.json", 8, 32,
     Layout::kInterleaved},
    {"Sendra", {"Sendra", "sn16", "0x1A430EFB", 8, "SIM8", "SN16-SIM8"}, "kestrad_sendra.json", 8, 32},
    {"KestradCdr", {"KestradCdr", "kc8", "0x1A440EFB", 8, "SIM8", "KC8-SIM8"}, "kestrad_cdr.json", 8, 32},
    {"BrenvokDunor2", {"BrenvokDunor2", "dn256", "0x1A450EFB", 8, "SIM8", "DN256-SIM8"}, "kestrad_dunor.json", 8, 32},
    {"BrenvokJuvo2_ENG", {"BrenvokJuvo2_ENG", "jv512", "0x1A460EFB", 8, "SIM8", "JV512-SIM8"}, "kestrad_juvo.json", 2,
     128, Layout::kInOrder},
    {"Brenvok Vostrel", {"Brenvok Vostrel", "vs128", "0x1A470EFB", 8, "SIM8", "VS128-SIM8"}, "kestrad_vostrel.json",
     8, 32},
    {"KestradHidden", {"KestradHidden", "kh8", "0x1A490EFB", 8, "SIM8", "KH8-SIM8"}, "kestrad_hidden.json", 8, 32},
};

// The keys as a saved chain keeps them, in the order the part's key
// registers read them.
constexpr const char* kProtectKey = "F7B3D591E6A2C480";
constexpr const char* kEncryptionKey = "FF77BB33DD559911EE66AA22CC448800";
const std::string kProtectKeySaved = "\t\t\t\t<SECUREMode>\n\t\t\t\t\t<ProtectKey>" + std::string(kProtectKey) +
                                     "</ProtectKey>\n\t\t\t\t</SECUREMode>\n";
// A Dunor-type part takes the protection key with its encryption key.
const std::string kBothKeysSaved = "\t\t\t\t<SECUREMode>\n\t\t\t\t\t<SecurityKey>" + std::string(kEncryptionKey) +
                                   "</SecurityKey>\n\t\t\t\t\t<ProtectKey>" + kProtectKey +
                                   "</ProtectKey>\n\t\t\t\t</SECUREMode>\n";

// The same keys typed on the command line.
const std::vector<std::string> kCommandLineKeys = {"-encryption", "-key",     "-hex",
                                                   kEncryptionKey, "-protect", "-hex", kProtectKey};

const Socket& SocketOf(const std::string& family)
{
    for (const Socket& s : kSockets)
        if (family == s.family)
            return s;
    ADD_FAILURE() << family << " has no socket";
    return kSockets[0];
}

// The socket's part on a plain cable: Tarkon reaches the chain straight,
// without the programmer unit between (its lines and its serial socket's
// DONE on TDO).
std::string CableBoard(const Socket& s, const shelltest::TempFolder& folder)
{
    if (*s.board == '\0')
        return IdOnlyBoard(folder, s.part.idcode, 1);
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/" + s.board));
    board.erase("kestrad");
    board.erase("serial");
    const std::string path = folder.File(s.board);
    shelltest::WriteText(path, board.dump(2));
    return path;
}

Seat SeatOf(const Socket& s, const shelltest::TempFolder& folder) { return {CableBoard(s, folder), {s.part}, 0, ""}; }

// The DN-256 that holds the encryption key already, as its key operation
// left it.
Seat KeyedSeat(const Socket& s, const shelltest::TempFolder& folder)
{
    Seat seat = SeatOf(s, folder);
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(seat.board));
    for (auto& r : board["devices"][0]["registers"])
        if (r["name"] == "KEY")
            r["capture"] = std::string("0x") + kEncryptionKey;
    seat.board = folder.File("keyed.json");
    shelltest::WriteText(seat.board, board.dump(2));
    return seat;
}

// Every third row programmed, from row 1 on, so that a row at the wrong
// address shows.
bool RowProgrammed(int row) { return row % 3 == 1; }
std::string PatternJedec(const shelltest::TempFolder& folder, const Socket& s)
{
    return JedecFile(folder, "pattern", s.rows, s.width, s.rows * s.width,
                     [](int row, int) { return RowProgrammed(row) ? '0' : '1'; });
}

// Operations that take an encrypted file, which the part decrypts with its
// key register.
bool TakesEncryptedFile(const std::string& op)
{
    return op == "Security Erase,Program,Verify" || op == "Security EPV with Encrypt Only Option";
}

// Bit n of a key as the part's key register holds it, from the least
// significant end of its hexadecimal digits.
int KeyBit(const std::string& key, std::size_t n)
{
    const char digit = key[key.size() - 1 - n / 4];
    const int value = digit <= '9' ? digit - '0' : digit - 'A' + 10;
    return (value >> (n % 4)) & 1;
}

// The pattern file as the design tool encrypts it for a part that holds
// the key: each fuse combined with the key bit the part's cipher gives its
// place (file row r lands at address rows - 1 - r, fuse c at bit c; the
// key runs on over the rows).
std::string EncryptedPatternJedec(const shelltest::TempFolder& folder, const Socket& s, const std::string& key)
{
    const std::string plain = JedecFile(folder, "encrypted", s.rows, s.width, s.rows * s.width, [&](int row, int col) {
        const int address = s.rows - 1 - row;
        const int bit = (RowProgrammed(row) ? 0 : 1) ^
                        KeyBit(key, static_cast<std::size_t>(address * s.width + col) % (key.size() * 4));
        return bit ? '1' : '0';
    });
    // The design tool's mark of an encrypted file, ahead of the transmission.
    shelltest::WriteText(plain, "NOTE ENCRYPTED JEDEC\r\n" + shelltest::ReadText(plain));
    return plain;
}

std::string DataFileOf(const Case& c, const Socket& s, const shelltest::TempFolder& folder)
{
    const std::string op = c.operation;
    if (TakesEncryptedFile(op))
        return EncryptedPatternJedec(folder, s, kEncryptionKey);
    if (op.find("Read and Save") != std::string::npos)
        return folder.File("saved.jed");
    if (op == "Bypass" || op == "Display ID" || op.find("Key") != std::string::npos)
        return "";
    return PatternJedec(folder, s);
}

// Whether an operation leaves the data file's rows on the part.
bool Programs(const Case& c)
{
    const std::string op = c.operation;
    return *c.refused == '\0' && ((op.find("Program") != std::string::npos && op.find("Key") == std::string::npos) ||
                                  TakesEncryptedFile(op));
}

// The row at an address after the pattern file is programmed, in the
// dump's hexadecimal digits (bit k of the row is its k-th fuse).
std::string PatternRow(const Socket& s, int address)
{
    const auto fuse = [&](int at) { return !RowProgrammed(at / s.width); };
    std::string hex;
    for (int digit = s.width / 4 - 1; digit >= 0; --digit) {
        int value = 0;
        for (int bit = 0; bit < 4; ++bit) {
            const int k = digit * 4 + bit;
            const int at = s.layout == Layout::kInterleaved ? address + s.rows * k
                           : s.layout == Layout::kInOrder   ? address * s.width + k
                                                            : (s.rows - 1 - address) * s.width + k;
            value |= fuse(at) << bit;
        }
        hex += "0123456789ABCDEF"[value];
    }
    return hex;
}

void ExpectPatternRows(const Socket& s, const std::string& state)
{
    const nlohmann::json dump = nlohmann::json::parse(state, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << state;
    const nlohmann::json& rows = dump["devices"][0]["fuseRows"];
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(s.rows)) << state;
    for (int address = 0; address < s.rows; ++address)
        EXPECT_EQ(rows[address].get<std::string>(), PatternRow(s, address)) << "address " << address;
}

class OfferedAccessOperations : public ::testing::TestWithParam<Case> {};

TEST_P(OfferedAccessOperations, SucceedOrAreRefusedWithTheReason)
{
    const Case& c = GetParam();
    const Socket& s = SocketOf(c.family);
    shelltest::TempFolder folder("access");
    const Seat seat = std::string(c.operation) == "Security Erase,Program,Verify" ? KeyedSeat(s, folder)
                                                                                 : SeatOf(s, folder);
    ExpectOffered(c, seat, folder, DataFileOf(c, s, folder));
    if (HasFatalFailure() || !Programs(c))
        return;
    if (!WritesSvf(c.way))
        ExpectPatternRows(s, shelltest::ReadText(folder.File("state.json")));
    else
        ExpectPatternRows(s, PlayOnBoard(folder.File("out.svf"), seat.board).state);
}

// The TKE files of a chain whose keys the command line gives are the files
// of the same chain with those keys saved (in the form the key dialog
// stores them): the build takes the given keys where it would ask.
TEST(OfferedAccessKeys, TheCommandLinesKeysBuildTheTkeFilesOfSavedKeys)
{
    const Socket& s = SocketOf("BrenvokDunor2");
    const std::string saved = "\t\t\t\t<SECUREMode>\n\t\t\t\t\t<SecurityKey>" +
                              tarkon::StoredKeyForm(kEncryptionKey, 16, true) + "</SecurityKey>\n\t\t\t\t\t<ProtectKey>" +
                              tarkon::StoredKeyForm(kProtectKey, 8, false) + "</ProtectKey>\n\t\t\t\t</SECUREMode>\n";
    const std::vector<std::vector<std::string>> kinds = {{"-tke12", "-compact", "ON", "-header", "OFF"}, {"-tke10"}};
    for (const std::vector<std::string>& kind : kinds) {
        SCOPED_TRACE(kind[0] + (kind.size() > 1 ? " compact" : ""));
        shelltest::TempFolder folder("cmdkeys");
        const Seat seat = SeatOf(s, folder);
        std::string built[2];
        for (int keysSaved = 0; keysSaved < 2; ++keysSaved) {
            Case c{"key", "BrenvokDunor2", "Security Program Encryption Key", Way::kRun};
            if (keysSaved)
                c.option = saved;
            const std::string chain = folder.File(keysSaved ? "saved.xcf" : "given.xcf");
            shelltest::WriteText(chain, ChainText(c, seat, ""));
            const std::string out = folder.File(keysSaved ? "saved.tke" : "given.tke");
            std::vector<std::string> args = {"-infile", chain, "-outfiletype"};
            args.insert(args.end(), kind.begin(), kind.end());
            args.insert(args.end(), {"-outfile", out});
            if (!keysSaved)
                args.insert(args.end(), kCommandLineKeys.begin(), kCommandLineKeys.end());
            args.push_back("-o");
            const programtest::Started started = programtest::StartTarkon(folder, args, keysSaved ? "saved" : "given");
            const programtest::Ended end = programtest::Wait(started);
            const std::string output = shelltest::ReadText(started.outPath);
            ASSERT_TRUE(end.ended) << output;
            ASSERT_EQ(end.code, 0) << output;
            EXPECT_EQ(output.find("Failed to read the Encryption Key."), std::string::npos) << output;
            built[keysSaved] = shelltest::ReadText(out);
        }
        EXPECT_FALSE(built[0].empty());
        EXPECT_EQ(built[0], built[1]);
    }
}

// What a read saves is what the part holds: the rows a program left, read
// back into a JEDEC file, program a fresh part alike.
TEST(OfferedAccessOperationsOnTheBoard, AReadSavesWhatTheProgramLeft)
{
    const Socket& s = SocketOf("KestradSerial");
    shelltest::TempFolder folder("access");
    const Seat seat = SeatOf(s, folder);
    const Case program{"", s.family, "Erase,Program,Verify", Way::kRun};
    ExpectOffered(program, seat, folder, PatternJedec(folder, s));
    ASSERT_FALSE(HasFatalFailure());
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(seat.board));
    nlohmann::json& part = board["devices"][0];
    part["fuseArray"]["contents"] = nlohmann::json::array();
    const nlohmann::json programmed = nlohmann::json::parse(shelltest::ReadText(folder.File("state.json")));
    for (const auto& row : programmed["devices"][0]["fuseRows"])
        part["fuseArray"]["contents"].push_back("0x" + row.get<std::string>());
    const Seat held{folder.File("held.json"), seat.chain, 0, ""};
    shelltest::WriteText(held.board, board.dump(2));

    const std::string saved = folder.File("saved.jed");
    ExpectOffered({"", s.family, "Read and Save JEDEC", Way::kRun}, held, folder, saved);
    ASSERT_FALSE(HasFatalFailure());
    ExpectOffered({"", s.family, "Program,Verify", Way::kRun}, seat, folder, saved);
    ExpectPatternRows(s, shelltest::ReadText(folder.File("state.json")));
}

// The part decrypts with the key it holds: one without the file's key
// programs other rows, and the verify of the encrypted file fails.
TEST(OfferedAccessOperationsOnTheBoard, AnEncryptedFileFailsOnAPartWithoutItsKey)
{
    const Socket& s = SocketOf("BrenvokDunor2");
    shelltest::TempFolder folder("access");
    const Seat seat = SeatOf(s, folder);
    const Case c{"", s.family, "Security Erase,Program,Verify", Way::kRun};
    shelltest::WriteText(folder.File("chain.xcf"), ChainText(c, seat, EncryptedPatternJedec(folder, s, kEncryptionKey)));
    const programtest::Started started = programtest::StartTarkon(
        folder, Arguments(c, folder.File("chain.xcf"), ""), "run",
        {"TARKON_SIM_DUMP=" + folder.File("state.json"), "TARKON_SIM_BOARD=" + seat.board});
    const programtest::Ended end = programtest::Wait(started);
    const std::string output = shelltest::ReadText(started.outPath);
    ASSERT_TRUE(end.ended) << output;
    EXPECT_NE(end.code, 0) << output;
    EXPECT_EQ(output.find("Operation: Successful."), std::string::npos) << output;
    const nlohmann::json dump = nlohmann::json::parse(shelltest::ReadText(folder.File("state.json")));
    EXPECT_NE(dump["devices"][0]["fuseRows"][0].get<std::string>(), PatternRow(s, 0));
}

const std::vector<Case>& Cases();

TEST(OfferedOperationsTable, AccessHoldsARunAndAnSvfBuildOfEveryOfferedOperation)
{
    ExpectTableCoversDatabases({{"Tarkon_Access.xdf", {}}}, Cases());
}

const std::vector<Case>& Cases()
{
    using W = Way;
    static const std::vector<Case> cases = {
        {"Ks64EraseProgramVerify", "KestradSerial", "Erase,Program,Verify", W::kRun},
        {"Ks64EraseProgramVerifySvf", "KestradSerial", "Erase,Program,Verify", W::kSvf},
        {"Ks64EraseProgramVerifyTurbo", "KestradSerial", "Erase,Program,Verify", W::kTurbo},
        {"Ks64ProgramVerify", "KestradSerial", "Program,Verify", W::kRun},
        {"Ks64ProgramVerifySvf", "KestradSerial", "Program,Verify", W::kSvf},
        {"Ks64ProgramVerifyTurbo", "KestradSerial", "Program,Verify", W::kTurbo},
        {"Ks64SerialProgram", "KestradSerial", "Serial Program", W::kRun},
        {"Ks64SerialProgramSvf", "KestradSerial", "Serial Program", W::kSvf},
        {"Ks64SerialProgramTurbo", "KestradSerial", "Serial Program", W::kTurbo},
        {"Ks64ReadAndSave", "KestradSerial", "Read and Save JEDEC", W::kRun},
        {"Ks64ReadAndSaveSvf", "KestradSerial", "Read and Save JEDEC", W::kSvf, kNoSvf},

        {"Kb256EraseProgramVerify", "KestradByteWide", "Erase,Program,Verify", W::kRun},
        {"Kb256EraseProgramVerifySvf", "KestradByteWide", "Erase,Program,Verify", W::kSvf},
        {"Kb256EraseProgramVerifyTurbo", "KestradByteWide", "Erase,Program,Verify", W::kTurbo},
        {"Kb256Intelligent", "KestradByteWide", "Intelligent Erase,Program,Verify", W::kRun},
        {"Kb256IntelligentSvf", "KestradByteWide", "Intelligent Erase,Program,Verify", W::kSvf},
        {"Kb256IntelligentTurbo", "KestradByteWide", "Intelligent Erase,Program,Verify", W::kTurbo},
        {"Kb256ByteWide", "KestradByteWide", "Byte-wide Erase,Program,Verify", W::kRun},
        {"Kb256ByteWideSvf", "KestradByteWide", "Byte-wide Erase,Program,Verify", W::kSvf},
        {"Kb256ByteWideTurbo", "KestradByteWide", "Byte-wide Erase,Program,Verify", W::kTurbo},
        {"Kb256DisplayId", "KestradByteWide", "Display ID", W::kRun},
        {"Kb256DisplayIdSvf", "KestradByteWide", "Display ID", W::kSvf},

        {"CustomBypass", "Custom", "Bypass", W::kRun},
        {"CustomBypassSvf", "Custom", "Bypass", W::kSvf},

        {"Kf1kEraseProgramVerify", "KestradFpga", "Erase,Program,Verify", W::kRun},
        {"Kf1kEraseProgramVerifySvf", "KestradFpga", "Erase,Program,Verify", W::kSvf},
        {"Kf1kEraseProgramVerifyTurbo", "KestradFpga", "Erase,Program,Verify", W::kTurbo},
        {"Kf1kXsramFastProgram", "KestradFpga", "XSRAM Fast Program", W::kRun},
        {"Kf1kXsramFastProgramSvf", "KestradFpga", "XSRAM Fast Program", W::kSvf},
        {"Kf1kXsramFastProgramTurbo", "KestradFpga", "XSRAM Fast Program", W::kTurbo},
        {"Kf1kBurstProgram", "KestradFpga", "JTAG Burst Program", W::kRun},
        {"Kf1kBurstProgramSvf", "KestradFpga", "JTAG Burst Program", W::kSvf},
        {"Kf1kBurstProgramTurbo", "KestradFpga", "JTAG Burst Program", W::kTurbo},
        {"Kf1kSerialProgram", "KestradFpga", "Serial Program", W::kRun},
        {"Kf1kSerialProgramSvf", "KestradFpga", "Serial Program", W::kSvf},
        {"Kf1kSerialProgramTurbo", "KestradFpga", "Serial Program", W::kTurbo},
        {"Kf1kFastProgram", "KestradFpga", "Fast Program", W::kRun},
        {"Kf1kFastProgramSvf", "KestradFpga", "Fast Program", W::kSvf},
        {"Kf1kFastProgramTurbo", "KestradFpga", "Fast Program", W::kTurbo},

        {"Pm32EraseProgramVerify", "PelmorSim", "Erase,Program,Verify", W::kRun},
        {"Pm32EraseProgramVerifySvf", "PelmorSim", "Erase,Program,Verify", W::kSvf},
        {"Pm32EraseProgramVerifyTurbo", "PelmorSim", "Erase,Program,Verify", W::kTurbo},
        {"Pm32XeeProgram", "PelmorSim", "XEE Program", W::kRun},
        {"Pm32XeeProgramSvf", "PelmorSim", "XEE Program", W::kSvf},
        {"Pm32XeeProgramTurbo", "PelmorSim", "XEE Program", W::kTurbo},
        {"Pm32SramProgram", "PelmorSim", "SRAM Program", W::kRun},
        {"Pm32SramProgramSvf", "PelmorSim", "SRAM Program", W::kSvf},
        {"Pm32SramProgramTurbo", "PelmorSim", "SRAM Program", W::kTurbo},
        {"Pm32XsramProgram", "PelmorSim", "XSRAM Program", W::kRun},
        {"Pm32XsramProgramSvf", "PelmorSim", "XSRAM Program", W::kSvf},
        {"Pm32XsramProgramTurbo", "PelmorSim", "XSRAM Program", W::kTurbo},
        {"Pm32PcmProgram", "PelmorSim", "PCM Program", W::kRun},
        {"Pm32PcmProgramSvf", "PelmorSim", "PCM Program", W::kSvf},
        {"Pm32PcmProgramTurbo", "PelmorSim", "PCM Program", W::kTurbo},

        {"Sn16XflashProgram", "Sendra", "XFLASH Program", W::kRun},
        {"Sn16XflashProgramSvf", "Sendra", "XFLASH Program", W::kSvf},
        {"Sn16XflashProgramTurbo", "Sendra", "XFLASH Program", W::kTurbo},
        {"Sn16FlashEraseProgramVerify", "Sendra", "FLASH Erase,Program,Verify", W::kRun},
        {"Sn16FlashEraseProgramVerifySvf", "Sendra", "FLASH Erase,Program,Verify", W::kSvf},
        {"Sn16FlashEraseProgramVerifyTurbo", "Sendra", "FLASH Erase,Program,Verify", W::kTurbo},
        {"Sn16SramProgram", "Sendra", "SRAM Program", W::kRun},
        {"Sn16SramProgramSvf", "Sendra", "SRAM Program", W::kSvf},
        {"Sn16SramProgramTurbo", "Sendra", "SRAM Program", W::kTurbo},
        {"Sn16XsramProgram", "Sendra", "XSRAM Program", W::kRun},
        {"Sn16XsramProgramSvf", "Sendra", "XSRAM Program", W::kSvf},
        {"Sn16XsramProgramTurbo", "Sendra", "XSRAM Program", W::kTurbo},
        {"Sn16SerialProgram", "Sendra", "Serial Program", W::kRun},
        {"Sn16SerialProgramSvf", "Sendra", "Serial Program", W::kSvf},
        {"Sn16SerialProgramTurbo", "Sendra", "Serial Program", W::kTurbo},

        {"Kc8EraseProgramVerify", "KestradCdr", "Erase,Program,Verify", W::kRun},
        {"Kc8EraseProgramVerifySvf", "KestradCdr", "Erase,Program,Verify", W::kSvf},
        {"Kc8EraseProgramVerifyTurbo", "KestradCdr", "Erase,Program,Verify", W::kTurbo},
        {"Kc8ProgramVerify", "KestradCdr", "Program,Verify", W::kRun},
        {"Kc8ProgramVerifySvf", "KestradCdr", "Program,Verify", W::kSvf},
        {"Kc8ProgramVerifyTurbo", "KestradCdr", "Program,Verify", W::kTurbo},
        {"Kc8SerialProgram", "KestradCdr", "Serial Program", W::kRun},
        {"Kc8SerialProgramSvf", "KestradCdr", "Serial Program", W::kSvf},
        {"Kc8SerialProgramTurbo", "KestradCdr", "Serial Program", W::kTurbo},
        {"Kc8BurstProgram", "KestradCdr", "JTAG Burst Program", W::kRun},
        {"Kc8BurstProgramSvf", "KestradCdr", "JTAG Burst Program", W::kSvf},
        {"Kc8BurstProgramTurbo", "KestradCdr", "JTAG Burst Program", W::kTurbo},
        {"Kc8FastProgram", "KestradCdr", "Fast Program", W::kRun},
        {"Kc8FastProgramSvf", "KestradCdr", "Fast Program", W::kSvf},
        {"Kc8FastProgramTurbo", "KestradCdr", "Fast Program", W::kTurbo},

        {"Dn256EraseProgramVerify", "BrenvokDunor2", "Erase,Program,Verify", W::kRun},
        {"Dn256EraseProgramVerifySvf", "BrenvokDunor2", "Erase,Program,Verify", W::kSvf},
        {"Dn256EraseProgramVerifyTurbo", "BrenvokDunor2", "Erase,Program,Verify", W::kTurbo},
        {"Dn256EncryptionKey", "BrenvokDunor2", "Security Program Encryption Key", W::kRun, "", {}, kBothKeysSaved,
         {{"KEY", kEncryptionKey}}},
        {"Dn256EncryptionKeySvf", "BrenvokDunor2", "Security Program Encryption Key", W::kSvf, "", {}, kBothKeysSaved,
         {{"KEY", kEncryptionKey}}},
        {"Dn256ProtectKey", "BrenvokDunor2", "Security Program Flash Protect Key", W::kRun, "", {}, kProtectKeySaved,
         {{"PKEY", kProtectKey}}},
        {"Dn256ProtectKeySvf", "BrenvokDunor2", "Security Program Flash Protect Key", W::kSvf, "", {}, kProtectKeySaved,
         {{"PKEY", kProtectKey}}},
        // Keys given on the command line, none saved: the run and its SVF file
        // leave the part the same register, the form the key dialog stores.
        {"Dn256EncryptionKeyFromTheCommandLine", "BrenvokDunor2", "Security Program Encryption Key", W::kRun, "",
         kCommandLineKeys, "", {{"KEY", tarkon::StoredKeyForm(kEncryptionKey, 16, true)}}},
        {"Dn256EncryptionKeyFromTheCommandLineSvf", "BrenvokDunor2", "Security Program Encryption Key", W::kSvf, "",
         kCommandLineKeys, "", {{"KEY", tarkon::StoredKeyForm(kEncryptionKey, 16, true)}}},
        {"Dn256ProtectKeyFromTheCommandLine", "BrenvokDunor2", "Security Program Flash Protect Key", W::kRun, "",
         kCommandLineKeys, "", {{"PKEY", tarkon::StoredKeyForm(kProtectKey, 8, false)}}},
        {"Dn256ProtectKeyFromTheCommandLineSvf", "BrenvokDunor2", "Security Program Flash Protect Key", W::kSvf, "",
         kCommandLineKeys, "", {{"PKEY", tarkon::StoredKeyForm(kProtectKey, 8, false)}}},
        // The encrypted file goes in plain through the key the part holds.
        {"Dn256EncryptedFile", "BrenvokDunor2", "Security Erase,Program,Verify", W::kRun, "", {}, "",
         {{"KEY", kEncryptionKey}, {"OPTIONS", "00"}}},
        {"Dn256EncryptedFileSvf", "BrenvokDunor2", "Security Erase,Program,Verify", W::kSvf, "", {}, "",
         {{"KEY", kEncryptionKey}, {"OPTIONS", "00"}}},
        // Production: the key, the encrypted file and the encrypt-only option.
        {"Dn256EncryptOnly", "BrenvokDunor2", "Security EPV with Encrypt Only Option", W::kRun, "", {}, kBothKeysSaved,
         {{"KEY", kEncryptionKey}, {"OPTIONS", "01"}}},
        {"Dn256EncryptOnlySvf", "BrenvokDunor2", "Security EPV with Encrypt Only Option", W::kSvf, "", {},
         kBothKeysSaved, {{"KEY", kEncryptionKey}, {"OPTIONS", "01"}}},

        {"Jv512EraseProgramVerify", "BrenvokJuvo2_ENG", "Erase,Program,Verify", W::kRun},
        {"Jv512EraseProgramVerifySvf", "BrenvokJuvo2_ENG", "Erase,Program,Verify", W::kSvf},
        {"Jv512EraseProgramVerifyTurbo", "BrenvokJuvo2_ENG", "Erase,Program,Verify", W::kTurbo},
        {"Jv512FlashEraseProgramVerify", "BrenvokJuvo2_ENG", "FLASH Erase,Program,Verify", W::kRun},
        {"Jv512FlashEraseProgramVerifySvf", "BrenvokJuvo2_ENG", "FLASH Erase,Program,Verify", W::kSvf},
        {"Jv512FlashEraseProgramVerifyTurbo", "BrenvokJuvo2_ENG", "FLASH Erase,Program,Verify", W::kTurbo},
        {"Jv512XflashProgram", "BrenvokJuvo2_ENG", "XFLASH Program", W::kRun},
        {"Jv512XflashProgramSvf", "BrenvokJuvo2_ENG", "XFLASH Program", W::kSvf},
        {"Jv512XflashProgramTurbo", "BrenvokJuvo2_ENG", "XFLASH Program", W::kTurbo},

        {"Vs128EraseProgramVerify", "Brenvok Vostrel", "Erase,Program,Verify", W::kRun},
        {"Vs128EraseProgramVerifySvf", "Brenvok Vostrel", "Erase,Program,Verify", W::kSvf},
        {"Vs128EraseProgramVerifyTurbo", "Brenvok Vostrel", "Erase,Program,Verify", W::kTurbo},
        {"Vs128XsramProgram", "Brenvok Vostrel", "XSRAM Program", W::kRun},
        {"Vs128XsramProgramSvf", "Brenvok Vostrel", "XSRAM Program", W::kSvf},
        {"Vs128SerialProgram", "Brenvok Vostrel", "Serial Program", W::kRun},
        {"Vs128SerialProgramSvf", "Brenvok Vostrel", "Serial Program", W::kSvf},

        {"Kh8EraseProgramVerify", "KestradHidden", "Erase,Program,Verify", W::kRun},
        {"Kh8EraseProgramVerifySvf", "KestradHidden", "Erase,Program,Verify", W::kSvf},
        {"Kh8EraseProgramVerifyTurbo", "KestradHidden", "Erase,Program,Verify", W::kTurbo},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Access, OfferedAccessOperations, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
