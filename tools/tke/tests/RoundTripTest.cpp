// SVF through each converter and back through the test TKE reader: the
// scans that come out are the scans that went in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "algorithm/tests/TkeDecode.h"
#include "rules/ConverterRunner.h"
#include "tools/tke/SvfToTke.h"

namespace {

using tke::Program;
using Bits = std::vector<int>; // bit 0 first

int Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

Bits ValueBits(const std::string& hex, long n)
{
    Bits bits(static_cast<size_t>(n), 0);
    long i = 0;
    for (auto it = hex.rbegin(); it != hex.rend() && i < n; ++it) {
        const int d = Digit(*it);
        if (d < 0)
            continue;
        for (int b = 0; b < 4 && i < n; ++b, ++i)
            bits[static_cast<size_t>(i)] = (d >> b) & 1;
    }
    return bits;
}

std::string BitsHex(const Bits& bits)
{
    static const char digits[] = "0123456789ABCDEF";
    const long n = static_cast<long>(bits.size());
    std::string out;
    for (long d = (n + 3) / 4 - 1; d >= 0; --d) {
        int v = 0;
        for (int b = 3; b >= 0; --b) {
            const long i = 4 * d + b;
            v = (v << 1) | (i < n ? bits[static_cast<size_t>(i)] : 0);
        }
        out += digits[v];
    }
    return out;
}

// The scans of an SVF text as SVF defines them: TDI and MASK remembered per
// register until the length changes, MASK only where TDO is compared.
std::vector<std::string> SvfScans(const std::string& svf)
{
    std::string text;
    std::istringstream lines(svf);
    std::string line;
    while (std::getline(lines, line)) {
        size_t cut = std::min(line.find('!'), line.find("//"));
        text += line.substr(0, cut) + " ";
    }
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    struct Kind {
        long n = -1;
        Bits tdi, mask;
    } kinds[2];
    std::vector<std::string> out;
    std::istringstream statements(text);
    std::string statement;
    while (std::getline(statements, statement, ';')) {
        std::istringstream words(statement);
        std::string op;
        words >> op;
        for (char& c : op)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (op != "SIR" && op != "SDR")
            continue;
        Kind& k = kinds[op == "SDR"];
        long n = 0;
        words >> n;
        if (n != k.n) {
            k = Kind{};
            k.n = n;
        }
        Bits tdo;
        std::string rest;
        std::getline(words, rest, '\0');
        // Fields: a name, then its value in parentheses.
        for (size_t at = 0;;) {
            const size_t open = rest.find('(', at);
            const size_t close = rest.find(')', open == std::string::npos ? at : open);
            if (open == std::string::npos || close == std::string::npos)
                break;
            std::istringstream name(rest.substr(at, open - at));
            std::string field;
            name >> field;
            const std::string value = rest.substr(open + 1, close - open - 1);
            at = close + 1;
            for (char& c : field)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (field == "TDI")
                k.tdi = ValueBits(value, n);
            else if (field == "TDO")
                tdo = ValueBits(value, n);
            else if (field == "MASK")
                k.mask = ValueBits(value, n);
        }
        std::string scan = op + " " + std::to_string(n);
        if (!k.tdi.empty())
            scan += " TDI(" + BitsHex(k.tdi) + ")";
        if (!tdo.empty()) {
            scan += " TDO(" + BitsHex(tdo) + ")";
            if (!k.mask.empty())
                scan += " MASK(" + BitsHex(k.mask) + ")";
        }
        out.push_back(scan);
    }
    return out;
}

std::vector<std::string> TkeScans(const std::vector<std::string>& listing)
{
    std::vector<std::string> out;
    for (std::string line : listing) {
        line.erase(0, line.find_first_not_of(' '));
        EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line.substr(0, 200);
        if (line.rfind("SIR ", 0) == 0 || line.rfind("SDR ", 0) == 0)
            out.push_back(line);
    }
    return out;
}

// Scan lists can be long: a difference is shown by its first line, cut short.
void ExpectSameScans(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        if (got[i] != want[i]) {
            ADD_FAILURE() << "scan " << i << ":\n  got  " << got[i].substr(0, 160) << "\n  want " << want[i].substr(0, 160);
            return;
        }
    }
}

tke::Bytes ConvertText(Program p, const std::string& svf, bool compress)
{
    std::vector<tke::Entry> entries(1);
    entries[0].fromText = true;
    entries[0].text = svf;
    tke::Settings s;
    s.compress = compress;
    long mem = 0;
    std::string failed;
    EXPECT_EQ(tke::PreScan(p, entries, s, mem, failed), 0);
    tke::Outcome out = tke::Convert(p, entries, s, mem, [](const std::string&) {});
    EXPECT_EQ(out.code, 0);
    return out.file;
}

// Every block form, remembered data, XSDR, and a scan cut into pieces.
std::string Fixture(bool longScan)
{
    std::string svf =
        "! fixture\n"
        "SIR 8 TDI (01) TDO (81) MASK (E3);\n"
        "SDR 32 TDI (00000000) TDO (12345678) MASK (FFFFFFFF);\n"
        "SDR 32 TDI (12345678) TDO (00000000);\n"  // TDO = the last TDI: XSDR
        "SDR 32 TDO (12345678);\n"                 // TDI remembered
        "SIR 6 TDI (2A);\n"
        "SDR 64 TDI (FFFFFFFF00FFFFFF);\n"          // runs of FF
        "SDR 64 TDI (0000000000000500) TDO (0);\n"  // bit map
        "SDR 48 TDI (123412341234) TDO\n  (FFFF\n  FFFFFFFF) MASK (0);\n"
        "SDR 2056 TDI (0);\n";
    if (longScan)
        svf += "SDR 70000 TDI (" + std::string(17500, 'A') + ") TDO (" + std::string(17500, '5') + ");\n";
    return svf;
}

TEST(RoundTrip, EveryVersionGivesBackTheScans)
{
    for (Program p : {Program::Svf2Tke12, Program::Svf2Tke11, Program::Svf2Tke10, Program::Svf2Tke9,
                      Program::Svf2Tke8}) {
        // The first version cuts long scans into records the reader cannot join.
        const bool v1 = p == Program::Svf2Tke9 || p == Program::Svf2Tke8;
        const std::string svf = Fixture(!v1);
        for (bool compress : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(p)) + (compress ? " compressed" : " full"));
            const std::vector<std::string> listing = svptest::DecodeTkeFile(ConvertText(p, svf, compress));
            ASSERT_FALSE(listing.empty());
            EXPECT_EQ(listing.back(), "END");
            ExpectSameScans(TkeScans(listing), SvfScans(svf));
        }
    }
}

TEST(RoundTrip, StatesAndWaitsOfTheNewestVersion)
{
    const std::string svf = "STATE RESET IDLE;\nENDDR DRPAUSE;\nRUNTEST IDLE 100 TCK;\nFREQUENCY 2E6 HZ;\n"
                            "SDR 8 TDI (A5);\nSTATE DRPAUSE;\n";
    const std::vector<std::string> listing = svptest::DecodeTkeFile(ConvertText(Program::Svf2Tke12, svf, true));
    const std::vector<std::string> expected = {"HEADER compressed max 8", "VENDOR 1",  "STATE RESET",
                                               "STATE IDLE",              "ENDDR DRPAUSE", "STATE IDLE",
                                               "TCK 100",                 "FREQUENCY 2000000",
                                               "SDR 8 TDI(A5)",           "STATE DRPAUSE", "END"};
    EXPECT_EQ(listing, expected);
}

TEST(RoundTrip, ThirdPartySvfFiles)
{
    const std::filesystem::path dir = std::filesystem::path(TARKON_TESTDATA_DIR) / "svf";
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no third-party SVF files in " << dir;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (f.path().extension() != ".svf")
            continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (Program p : {Program::Svf2Tke12, Program::Svf2Tke9}) {
            SCOPED_TRACE(f.path().string() + " " + std::to_string(static_cast<int>(p)));
            const std::vector<std::string> scans = TkeScans(svptest::DecodeTkeFile(ConvertText(p, text.str(), true)));
            EXPECT_GT(scans.size(), 10u);
            ExpectSameScans(scans, SvfScans(text.str()));
        }
    }
}

// tarkon builds each TKE version through its converter.
TEST(Tarkon, ChainToEveryTkeVersion)
{
    const std::string bin = TARKON_BIN_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tke_tarkon_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    // tarkon's own working folder, or its log would go beside the programs
    std::filesystem::create_directories(dir / "config" / "tarkon");
    std::ofstream(dir / "config" / "tarkon" / "Tarkon.ini")
        << "[Directory]\r\nWorking Directory=" << dir.string() << "\r\n";
    const std::string chain = std::string(TARKON_SOURCE_DIR) + "/examples/chain.xcf";
    const std::pair<const char*, const char*> versions[] = {
        {"-tke9", "HEADER 1.0 compressed"}, {"-tke10", "HEADER 2.0 compressed"},
        {"-tke11", "HEADER 3.0 compressed"}, {"-tke12", "HEADER compressed"}};
    for (const auto& [option, header] : versions) {
        const std::string out = (dir / (std::string(option + 1) + ".tke")).string();
        const rules::ProcessResult r =
            rules::RunProcess(bin + "/tarkon", {"-if", chain, "-oft", option, "-of", out, "-o"}, dir.string());
        EXPECT_TRUE(r.Succeeded()) << option << " exit " << r.exitCode;
        std::ifstream in(out, std::ios::binary);
        const tke::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<std::string> listing = svptest::DecodeTkeFile(file);
        ASSERT_FALSE(listing.empty()) << option;
        EXPECT_EQ(listing.front().rfind(header, 0), 0u) << listing.front();
        EXPECT_EQ(listing.back(), "END") << option;
        EXPECT_GT(TkeScans(listing).size(), 3u) << option;
    }
    std::filesystem::remove_all(dir);
}

} // namespace

// ---- the engine's entry ----

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"
#include "tools/tke/TSvf2Tke.h"

namespace {

TEST(FnTSvf2Tke, CompilesTheSvfDeviceWithTheOthersInBypass)
{
    const std::string examples = std::string(TARKON_SOURCE_DIR) + "/examples";
    XcfCodec codec;
    ASSERT_EQ(codec.InitXCFFile((examples + "/jtag_svf.xcf").c_str(), TARKON_BIN_DIR, "READ"), 0);
    ASSERT_EQ(codec.Read(), 0);
    XcfProject* project = codec.GetXCF();
    ASSERT_NE(project, nullptr);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tke_fn_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tke = (dir / "svf1.tke").string();
    const std::string scratch = (dir / "temp").string();

    // The real parts beside the SVF device have no form of their own.
    EXPECT_EQ(fnTSvf2Tke(project, tke.c_str(), scratch.c_str(), 0, nullptr, 0, 0, 0, 0, 0), -20);
    EXPECT_FALSE(std::filesystem::exists(tke));

    // As the engine hands it over: the other devices named "JTAG".
    XcfChain* chain = project->GetChain(0);
    std::string svfFile;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        if (std::string(device->GetName()) == "JTAG-SVF") {
            svfFile = examples + "/" + device->GetFile();
            device->SetFile(svfFile.c_str());
        } else {
            device->SetName("JTAG");
            device->SetFile("");
        }
    }
    ASSERT_EQ(fnTSvf2Tke(project, tke.c_str(), scratch.c_str(), 0, nullptr, 0, 0, 0, 0, 0), 0);
    std::ifstream in(tke, std::ios::binary);
    const tke::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> listing = svptest::DecodeTkeFile(file);
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.back(), "END");
    std::string all;
    for (const std::string& line : listing)
        all += line + "\n";
    // U1 (IR 6) before, U3 (IR 8) after the SVF device; the device's 1 MHz clock.
    EXPECT_NE(all.find("VENDOR 1\nVENDOR 1\nTDR 1 TDI(0)\nTIR 6 TDI(3F)\nHDR 1 TDI(0)\nHIR 8 TDI(FF)\n"), std::string::npos)
        << all;
    std::ifstream svfIn(svfFile, std::ios::binary);
    std::stringstream svf;
    svf << svfIn.rdbuf();
    ExpectSameScans(TkeScans(listing), SvfScans(svf.str()));
    std::filesystem::remove_all(dir);
}

} // namespace

// ---- loop folding ----

#include "tools/tke/LoopFold.h"

namespace {

// The listing with every REPEAT loop written out pass by pass, each "(data)"
// row taking the next value that follows the loop.
std::vector<std::string> Unrolled(const std::vector<std::string>& listing)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < listing.size(); ++i) {
        const std::string& line = listing[i];
        if (line.rfind("REPEAT ", 0) != 0) {
            out.push_back(line);
            continue;
        }
        const long passes = std::stol(line.substr(7));
        std::vector<std::string> body;
        while (++i < listing.size() && listing[i] != "}")
            body.push_back(listing[i]);
        std::vector<std::string> values;
        while (i + 1 < listing.size() && listing[i + 1].rfind("DATA ", 0) == 0) {
            const std::string& data = listing[++i];
            values.push_back(data.substr(data.find(' ', 5) + 1));
        }
        size_t next = 0;
        for (long p = 0; p < passes; ++p) {
            long shift = 0; // bits the next scan's TDI and TDO move per pass; below 0 to the right
            for (std::string b : body) {
                const std::string op = b.substr(b.find_first_not_of(' '));
                if (op.rfind("SHIFTLEFT ", 0) == 0 || op.rfind("SHIFTRIGHT ", 0) == 0) {
                    shift = std::stol(op.substr(op.find(' ') + 1)) * (op[5] == 'L' ? 1 : -1);
                    continue;
                }
                for (size_t at; (at = b.find("(data)")) != std::string::npos;)
                    b.replace(at, 6, "(" + (next < values.size() ? values[next++] : std::string("?")) + ")");
                if (shift != 0) {
                    const long n = std::stol(op.substr(4));
                    for (const char* field : {"TDI(", "TDO("}) {
                        const size_t at = b.find(field);
                        if (at == std::string::npos)
                            continue;
                        const size_t from = at + 4, to = b.find(')', from);
                        Bits bits = ValueBits(b.substr(from, to - from), n);
                        for (long k = 0; k < std::labs(shift) * p; ++k) {
                            if (shift > 0) {
                                bits.pop_back();
                                bits.insert(bits.begin(), 0);
                            } else {
                                bits.erase(bits.begin());
                                bits.push_back(0);
                            }
                        }
                        b.replace(from, to - from, BitsHex(bits));
                    }
                    shift = 0;
                }
                out.push_back(b);
            }
        }
        EXPECT_EQ(next, values.size()) << "values left after the loop";
    }
    return out;
}

std::string Pattern(int passes, bool varying)
{
    std::string svf = "STATE RESET;\nSIR 8 TDI (01);\nSDR 32 TDI (00000000) TDO (12345678);\n";
    for (int p = 0; p < passes; ++p) {
        char tdi[16];
        std::snprintf(tdi, sizeof tdi, "%08X", varying ? 0x1000 * (p + 1) + 0x55 : 0xAA);
        svf += "SIR 8 TDI (A0);\nSDR 32 TDI (" + std::string(tdi) + ") TDO (00000000) MASK (FFFFFFFF);\n"
               "! a comment inside\nSIR 8 TDI (B0);\nRUNTEST 10 TCK;\nSDR 16 TDI (" + std::string(tdi).substr(4) +
               ") TDO (" + std::string(tdi).substr(4) + ");\n";
    }
    return svf + "SIR 8 TDI (FF);\n";
}

TEST(LoopFold, RunsOfThreeOrMoreBecomeLoops)
{
    std::string folded;
    EXPECT_FALSE(tke::FoldLoops(Pattern(2, false), folded));
    EXPECT_FALSE(tke::FoldLoops("SIR 8 TDI (01);\nSDR 8 TDI (00);\n", folded));
    ASSERT_TRUE(tke::FoldLoops(Pattern(3, false), folded));
    EXPECT_NE(folded.find("REPEAT 3;\n"), std::string::npos) << folded;
    EXPECT_EQ(folded.find("VAR"), std::string::npos) << folded;
    ASSERT_TRUE(tke::FoldLoops(Pattern(4, true), folded));
    EXPECT_NE(folded.find("REPEAT 4;\nSIR 8 TDI ( A0 );\nSDR 32 TDI ( VAR ) TDO ( 00000000 ) MASK ( FFFFFFFF );\n"),
              std::string::npos)
        << folded;
    EXPECT_NE(folded.find("ENDLOOP;\n(00001055);\n(1055);\n(1055);\n(00002055);\n"), std::string::npos) << folded;
}

TEST(LoopFold, FoldedFilesGiveBackTheScans)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tke_fold_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (Program p : {Program::Svf2Tke11, Program::Svf2Tke10}) {
        for (bool varying : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(p)) + (varying ? " varying" : " constant"));
            const std::string svf = Pattern(5, varying);
            const std::string in = (dir / "pattern.svf").string();
            const std::string out = (dir / "pattern.tke").string();
            std::ofstream(in, std::ios::binary) << svf;
            std::string printed;
            ASSERT_EQ(tke::RunProgram(p, {"-loop", "-if", in, "-of", out}, [&](const std::string& t) { printed += t; }),
                      0)
                << printed;
            EXPECT_NE(printed.find(" looping TKE file"), std::string::npos) << printed;
            std::ifstream file(out, std::ios::binary);
            const tke::Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const std::vector<std::string> listing = svptest::DecodeTkeFile(bytes);
            ASSERT_FALSE(listing.empty());
            EXPECT_EQ(listing.back(), "END");
            std::string all;
            for (const std::string& l : listing)
                all += l + "\n";
            EXPECT_NE(all.find("REPEAT 5 {"), std::string::npos) << all;
            ExpectSameScans(TkeScans(Unrolled(listing)), SvfScans(svf));
        }
        // Nothing repeats: the file is written flat, and says so.
        const std::string in = (dir / "flat.svf").string();
        std::ofstream(in, std::ios::binary) << Pattern(2, true);
        std::string printed;
        ASSERT_EQ(tke::RunProgram(p, {"-loop", "-if", in, "-of", (dir / "flat.tke").string()},
                                  [&](const std::string& t) { printed += t; }),
                  0);
        EXPECT_NE(printed.find(" flat TKE file"), std::string::npos) << printed;
    }
    std::filesystem::remove_all(dir);
}

// A walking bit: each pass's SDRs carry the last pass's values moved one
// bit left (or right), TDO along with TDI.
std::string Walking(int passes, bool left)
{
    std::string svf = "SIR 8 TDI (01);\n";
    for (int p = 0; p < passes; ++p) {
        char a[8], b[8];
        std::snprintf(a, sizeof a, "%04X", left ? 1u << p : 0x8000u >> p);
        std::snprintf(b, sizeof b, "%02X", left ? 3u << p & 0xFF : 0xC0u >> p);
        svf += "SIR 8 TDI (A0);\nSDR 16 TDI (" + std::string(a) + ") TDO (0000) MASK (FFFF);\n"
               "SIR 8 TDI (B0);\nSDR 8 TDI (" + b + ") TDO (" + b + ");\nSDR 12 TDI (5A5);\n";
    }
    return svf + "SIR 8 TDI (FF);\n";
}

TEST(LoopFold, WalkingBitsBecomeShiftsAndComeBack)
{
    std::string folded;
    ASSERT_TRUE(tke::FoldLoops(Walking(4, true), folded));
    EXPECT_NE(folded.find("REPEAT 4;\nSIR 8 TDI ( A0 );\nSDR 16 TDI ( SHL 1 ) ( 0001 ) TDO ( SHL 1 ) ( 0000 ) "
                          "MASK ( FFFF );\n"),
              std::string::npos)
        << folded;
    EXPECT_NE(folded.find("SDR 8 TDI ( SHL 1 ) ( 03 ) TDO ( SHL 1 ) ( 03 );\nSDR 12 TDI ( 5A5 );\nENDLOOP;\n\n"),
              std::string::npos)
        << folded;
    ASSERT_TRUE(tke::FoldLoops(Walking(4, false), folded));
    EXPECT_NE(folded.find("SDR 16 TDI ( SHR 1 ) ( 8000 ) TDO ( SHR 1 ) ( 0000 )"), std::string::npos) << folded;
    EXPECT_EQ(folded.find("VAR"), std::string::npos) << folded;
    EXPECT_NE(folded.find("ENDLOOP;\n\n"), std::string::npos) << "no value lines: " << folded;

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tke_shift_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (Program p : {Program::Svf2Tke11, Program::Svf2Tke10})
        for (bool left : {true, false})
            for (bool full : {false, true}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(p)) + (left ? " left" : " right") + (full ? " full" : ""));
                const std::string svf = Walking(6, left);
                const std::string in = (dir / "walk.svf").string();
                const std::string out = (dir / "walk.tke").string();
                std::ofstream(in, std::ios::binary) << svf;
                std::vector<std::string> args = {"-loop", "-if", in, "-of", out};
                if (full)
                    args.insert(args.begin(), "-full");
                std::string printed;
                ASSERT_EQ(tke::RunProgram(p, args, [&](const std::string& t) { printed += t; }), 0) << printed;
                std::ifstream file(out, std::ios::binary);
                const tke::Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                const std::vector<std::string> listing = svptest::DecodeTkeFile(bytes);
                std::string all;
                for (const std::string& l : listing)
                    all += l + "\n";
                EXPECT_NE(all.find(std::string("REPEAT 6 {\n  SIR 8 TDI(A0)\n  ") + (left ? "SHIFTLEFT 1" : "SHIFTRIGHT 1") +
                                   "\n  SDR 16 TDI(" + (left ? "0001" : "8000") + ")"),
                          std::string::npos)
                    << all;
                EXPECT_EQ(all.find("DATA "), std::string::npos) << all;
                ExpectSameScans(TkeScans(Unrolled(listing)), SvfScans(svf));
            }
    std::filesystem::remove_all(dir);
}

// A scan longer than one record is written in pieces, which can neither
// vary nor shift: such a run stays flat, and the file still converts.
TEST(LoopFold, LongScansThatChangeStayFlat)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tke_long_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (bool walking : {false, true}) {
        SCOPED_TRACE(walking ? "walking" : "varying");
        std::string svf = "SIR 8 TDI (01);\n";
        for (int p = 0; p < 3; ++p) {
            std::string tdi(64008 / 4, '0');
            tdi.back() = walking ? "124"[p] : "123"[p] + 4;
            svf += "SIR 8 TDI (A0);\nSDR 64008 TDI (" + tdi + ");\n";
        }
        svf += "SIR 8 TDI (FF);\n";
        std::string folded;
        EXPECT_FALSE(tke::FoldLoops(svf, folded));
        const std::string in = (dir / "long.svf").string();
        const std::string out = (dir / "long.tke").string();
        std::ofstream(in, std::ios::binary) << svf;
        std::string printed;
        ASSERT_EQ(tke::RunProgram(Program::Svf2Tke11, {"-loop", "-if", in, "-of", out},
                                  [&](const std::string& t) { printed += t; }),
                  0)
            << printed;
        std::ifstream file(out, std::ios::binary);
        const tke::Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ExpectSameScans(TkeScans(svptest::DecodeTkeFile(bytes)), SvfScans(svf));
    }
    std::filesystem::remove_all(dir);
}

TEST(LoopFold, VaryingValuesOnlyInsideFoldedLoops)
{
    std::vector<tke::Entry> entries(1);
    entries[0].fromText = true;
    tke::Settings s;
    long mem = 64;
    const std::pair<const char*, bool> cases[] = {
        {"SDR 8 TDI (VAR);", false},                        // outside a loop
        {"REPEAT 2;\nSDR 8 TDI (VAR);\nENDLOOP;\n(01);\n(02);\n", false}, // value lines need folding
        {"REPEAT 2;\nSDR 8 TDI (VAR);\nENDLOOP;\n(01);\n(02);\n", true},
        {"REPEAT 2;\nSDR 8 TDI (00) MASK (VAR);\nENDLOOP;\n", true}, // only TDI and TDO vary
        {"REPEAT 2;\nSDR 8 TDI (00);\n", true},             // the file ends inside the loop
        {"REPEAT 2;\nSDR 8 TDI (SHL 1) (01) TDO (SHL 1) (00);\nENDLOOP;\n", true},
        {"SDR 8 TDI (SHL 1) (01);", true},                  // a shift outside a loop
        {"REPEAT 2;\nSDR 8 TDI (01) MASK (SHL 1) (01);\nENDLOOP;\n", true}, // only TDI and TDO move
        {"REPEAT 2;\nSDR 8 TDI (SHL 1) (01) TDO (SHR 1) (01);\nENDLOOP;\n", true}, // one way per scan
        {"REPEAT 2;\nSDR 8 TDI (SHL 1) (01) TDO (01);\nENDLOOP;\n", true}, // a TDO that would move too
        {"SDR 8 TDI (01);\nREPEAT 2;\nSDR 8 TDO (SHL 1) (01);\nENDLOOP;\n", true}, // nor a remembered TDI
        {"REPEAT 2;\nSDR 8 TDI (SHL 0) (01);\nENDLOOP;\n", true},
        {"REPEAT 2;\nSDR 8 TDI (SHL 9) (01);\nENDLOOP;\n", true}, // more than the scan
    };
    const int expected[] = {-18, -18, 0, -18, -18, 0, -18, -18, -18, -18, -18, -18, -18};
    for (size_t i = 0; i < std::size(cases); ++i) {
        entries[0].text = cases[i].first;
        s.loop = cases[i].second;
        EXPECT_EQ(tke::Convert(Program::Svf2Tke11, entries, s, mem, [](const std::string&) {}).code, expected[i])
            << cases[i].first;
    }
}

} // namespace
