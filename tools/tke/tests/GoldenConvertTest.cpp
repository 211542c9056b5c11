// The converters' output against goldens recorded from the reference
// build: every program on a corpus of statements that walks the reader's
// rules (comments, a lone "/", values over several lines and tokens, VAR and
// SHL/SHR, digits beyond the length, loops), on a generated file of many
// scans, and on the shared SVF files, byte for byte (as a digest).

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "svfplayer/tests/GoldenFile.h"
#include "tools/tke/SvfToTke.h"

namespace {

using tke::Program;

// Both tests read this one file; the key prefixes "convert." and "shared." keep their records
// apart.
std::string GoldenPath()
{
    return std::string(TARKON_SOURCE_DIR) + "/tools/tke/tests/data/golden_outputs.txt";
}

// `name` becomes part of the golden key, so a changed name no longer finds its recorded line.
struct Named {
    const char* name;
    Program program;
};
const Named kPrograms[] = {{"12", Program::Svf2Tke12}, {"11", Program::Svf2Tke11}, {"10", Program::Svf2Tke10},
                           {"9", Program::Svf2Tke9},   {"8", Program::Svf2Tke8}};

struct Text {
    const char* name;
    const char* svf;
};

// A text the converters refuse is a case like the rest, since the result code and the line reached
// are recorded too. Some entries push a rule past its edge: in "digits_beyond" a 5-bit scan is
// given four hex digits, which is 16 bits. A null `svf` stands for the long scan, which is built
// at run time.
const Text kTexts[] = {
    {"scans", "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (01);\nSDR 32 TDI (0) TDO (12345678) MASK (FFFFFFFF);\n"
              "SDR 32 TDI (00000000) TDO (12345678);\nSDR 32 TDO (12345678);\nSIR 8 TDI (02) TDO (01) MASK (03);\n"},
    {"comments", "! first comment\n// second\tcomment\r\nSDR 8 TDI (01); ! after\nSIR 4 TDI (F) // tail\n;\n"},
    {"lone_slash", "SDR 8 TDI (01);\nSDR 8 / TDI (02);\nSDR 8 TDI (03);\n"},
    {"values_over_lines", "SDR 64 TDI (0123\n4567\r\n89AB CDEF)\n TDO\n(\nFEDCBA98 76543210\n)\n;\n"},
    {"digits_beyond", "SDR 5 TDI (FFFF);\nSDR 12 TDI (123456789);\nSDR 3 TDI (zz7);\nSDR 8 TDI (0x1g2);\n"},
    {"lower_case", "sdr 16 tdi (abcd) tdo (AbCd) mask (ffff);\nstate idle;\nenddr drpause;\nendir irpause;\n"},
    {"runtests", "FREQUENCY 1.0E+06 HZ;\nRUNTEST 100 TCK;\nRUNTEST IDLE 10 TCK 1.0E-3 SEC;\n"
                 "RUNTEST DRPAUSE 5 TCK ENDSTATE IDLE;\nRUNTEST 2000 TCK;\nRUNTEST 1E-2 SEC;\n"
                 "RUNTEST IDLE 3 TCK MAXIMUM 1 SEC ENDSTATE DRPAUSE;\nRUNTEST 2 SEC;\nRUNTEST 70000 TCK;\n"},
    {"runtest_no_frequency", "RUNTEST 2000 TCK;\nRUNTEST 100 TCK;\n"},
    {"trst_qoren", "TRST ON;\nTRST OFF;\nQOREN HIGH;\nQOREN LOW;\nQOREN ON;\n"},
    {"headers", "HIR 8 TDI (FF);\nTIR 6 TDI (3F);\nHDR 1 TDI (0);\nTDR 3 TDI (5);\nHIR 0;\nSIR 8 TDI (03);\n"},
    {"long_scan", nullptr},
    {"xsdr", "SDR 16 TDI (1234);\nSDR 16 TDI (5678) TDO (1234);\nSDR 16 TDI (9ABC) TDO (5678);\n"},
    {"smask_and_extras", "SDR 16 TDI (1234) SMASK (FFFF) TDO (1234) CMASK (FF00) RMASK (00FF);\n"
                         "SDR 16 TDI (1234) CRC (0001) READ (0002) DMASK (0F0F);\n"},
    {"polling_loop", "LCOUNT 5;\nLDELAY IDLE 10 TCK 1.0E-3 SEC;\nLSDR 8 TDI (01) TDO (02);\n"
                     "LOOP 3;\nSDR 8 TDI (03) TDO (03);\nRUNTEST 10 TCK;\nENDLOOP;\n"},
    {"repeat_var_shift", "REPEAT 3;\nSDR 8 TDI (VAR) TDO (VAR);\nSDR 8 TDI (SHL 1) (01) TDO (SHL 1) (04);\nSDR 8 TDI (SHR 2) (80);\n"
                         "ENDLOOP;\n(12)\n(34)\n"},
    {"lvds", "LVDS 2 (1:2, 3:4);\nSDR 8 TDI (AA);\n"},
    {"vues", "VUES;\nSDR 8 TDI (01);\n"},
    {"bad_keyword", "SDR 8 TDI (01);\nFOO;\n"},
    {"bad_length", "SDR 0 TDI (0);\n"},
    {"unclosed_value", "SDR 8 TDI (01\n"},
    {"unclosed_loop", "LOOP 2;\nSDR 8 TDI (01);\n"},
    {"state_path", "STATE DREXIT2 DRUPDATE DRPAUSE;\nSTATE BOGUS;\n"},
    {"endstate_bad", "ENDDR BOGUS;\nENDIR IDLE;\n"},
    {"frequency_words", "FREQUENCY 2.5E+06 HZ;\nFREQUENCY;\nFREQUENCY 1E12 HZ;\nRUNTEST 3000 TCK;\n"},
};

std::string LongScanSvf()
{
    // The seed is fixed and mt19937 yields the same sequence with every standard library. The
    // remainder is used because the results of the library's distributions may differ between
    // implementations. Another seed, or one draw more or less, changes the text and with it the
    // recorded digests.
    std::mt19937 rng(3);
    // 150000 bits are 37500 hex digits of four bits each. That is more than twice the default row
    // limit of 64000, so the scan cannot fit one record.
    std::string svf = "SIR 8 TDI (02);\nSDR 150000 TDI (";
    for (int d = 0; d < 37500; ++d) {
        svf += "0123456789ABCDEF"[rng() % 16];
        // A line break after every 64 digits makes the TDI value span many lines, while TDO and
        // MASK below stay on one line each.
        if (d % 64 == 63)
            svf += '\n';
    }
    svf += ") TDO (" + std::string(37500, '0') + ") MASK (" + std::string(37500, 'F') + ");\n";
    return svf;
}

// Scans of a programming file: addresses, data rows, waits; values in
// upper and lower case.
std::string ManyScansSvf()
{
    std::mt19937 rng(5);
    std::string svf = "STATE RESET;\nSTATE IDLE;\nFREQUENCY 1E6 HZ;\n";
    // Each round is an instruction, a 16-bit address, a second instruction, a 64-bit data row with
    // its expected value, and a wait. The address counts up in lower case, so the last round, 399,
    // gives "018f".
    for (int r = 0; r < 400; ++r) {
        char address[8];
        std::snprintf(address, sizeof address, "%04x", r);
        svf += "SIR 8 TDI (01);\nSDR 16 TDI (" + std::string(address) + ");\nSIR 8 TDI (02);\nSDR 64 TDI (";
        // The 22 characters hold the letters in both cases, so one value can mix them; sixteen
        // digits fill the 64 bits. These draws come before those for TDO, and swapping the two
        // loops would change the text.
        for (int d = 0; d < 16; ++d)
            svf += "0123456789ABCDEFabcdef"[rng() % 22];
        svf += ") TDO (";
        for (int d = 0; d < 16; ++d)
            svf += "0123456789ABCDEF"[rng() % 16];
        svf += ") MASK (FFFFFFFFFFFFFFFF);\nRUNTEST IDLE 100 TCK 1.0E-03 SEC;\n";
    }
    return svf;
}

// Runs one text through the pre-scan and the conversion and folds everything observable into one
// line for the golden file. The text is handed over in memory through `fromText`, so no input file
// is needed.
std::string Record(Program p, const std::string& svf, tke::Settings s)
{
    std::vector<tke::Entry> entries(1);
    entries[0].fromText = true;
    entries[0].text = svf;
    long mem = 0;
    std::string failed;
    // The pre-scan fills in the entry's IR length and `mem`, both used by the conversion below.
    // Its code is recorded instead of ending the function, so a text it refuses is still converted
    // and both results are kept.
    const int scanned = tke::PreScan(p, entries, s, mem, failed);
    std::string printed;
    const tke::Outcome out = tke::Convert(p, entries, s, mem, [&](const std::string& t) { printed += t; });
    const std::string file(out.file.begin(), out.file.end());
    // A conversion that finds MEM as it reads writes the same file, and
    // fails as the one after the pre-scan does.
    if (tke::MemWhileConverting(p, entries)) {
        std::string again;
        const tke::Outcome once =
            tke::Convert(p, entries, s, tke::kMemWhileConverting, [&](const std::string& t) { again += t; });
        // Warnings and the line reached are compared as well as the bytes, so a refused text must
        // stop at the same place by either way of finding MEM.
        EXPECT_EQ(once.code, out.code);
        EXPECT_EQ(once.line, out.line);
        EXPECT_EQ(again, printed);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files byte by byte.
        EXPECT_TRUE(once.file == out.file) << "the file written without the pre-scan differs";
    }
    // The order of the fields is the recorded format: pre-scan code, MEM, IR length, conversion
    // code, line, digest of the warnings, file size, digest of the file. Moving one field breaks
    // every "convert." record.
    return std::to_string(scanned) + " " + std::to_string(mem) + " " + std::to_string(entries[0].irLength) + " " +
           std::to_string(out.code) + " " + std::to_string(out.line) + " " + goldens::Digest(printed) + " " +
           std::to_string(file.size()) + " " + goldens::Digest(file);
}

TEST(ConverterGoldens, EveryProgramWritesTheCorpusAsRecorded)
{
    goldens::GoldenFile golden(GoldenPath());
    const std::string longScan = LongScanSvf();
    const std::string many = ManyScansSvf();
    std::vector<std::pair<std::string, std::string>> texts;
    for (const Text& t : kTexts)
        texts.emplace_back(t.name, t.svf ? std::string(t.svf) : longScan);
    texts.emplace_back("many_scans", many);
    // Each text gives twelve records: a plain and a commented one for each of the five programs,
    // and a looped one for two of them. A key reads like "convert.10.scans.loop".
    for (const Named& p : kPrograms)
        for (const auto& [name, svf] : texts) {
            tke::Settings plain;
            golden.Check("convert." + std::string(p.name) + "." + name, Record(p.program, svf, plain));
            tke::Settings commented;
            // Comments and uncompressed blocks are switched together, so this one record covers
            // both settings.
            commented.comments = true;
            commented.compress = false;
            golden.Check("convert." + std::string(p.name) + "." + name + ".comments",
                         Record(p.program, svf, commented));
            if (p.program == Program::Svf2Tke10 || p.program == Program::Svf2Tke11) {
                tke::Settings looped;
                looped.loop = true;
                golden.Check("convert." + std::string(p.name) + "." + name + ".loop", Record(p.program, svf, looped));
            }
        }
}

// The command lines on the shared files, as written to the output file.
TEST(ConverterGoldens, SharedFilesAsRecorded)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TARKON_TESTDATA_DIR) / "svf";
    // The shared files may be absent on a machine; the test is then skipped, not failed, and a
    // single absent file is passed over in the loop below.
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no shared SVF files in " << dir;
    goldens::GoldenFile golden(GoldenPath());
    // The process id keeps test runs going on at the same time out of each other's output file.
    const fs::path work = fs::temp_directory_path() / ("tke_goldens_" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string out = (work / "out.tke").string();
    struct Run {
        const char* name;
        Program program;
        std::vector<std::string> options;
    };
    const Run runs[] = {
        {"12", Program::Svf2Tke12, {}},
        {"12.comment", Program::Svf2Tke12, {"-comment", "-full"}},
        {"12.clock", Program::Svf2Tke12, {"-clock", "10M", "-max_tck", "no"}},
        {"11", Program::Svf2Tke11, {"-comment"}},
        {"10", Program::Svf2Tke10, {}},
        {"9", Program::Svf2Tke9, {}},
        {"8", Program::Svf2Tke8, {}},
    };
    for (const char* name : {"xc2c256_erase_ise142.svf", "xc2c256_ise142.svf"}) {
        const std::string in = (dir / name).string();
        if (!fs::exists(in))
            continue;
        for (const Run& r : runs) {
            std::vector<std::string> args;
            // These two programs are given the input first and the output after "-o". Their
            // `options` are not passed on, so a value added to such a row in the table would have
            // no effect.
            const bool old = r.program == Program::Svf2Tke9 || r.program == Program::Svf2Tke8;
            if (old) {
                args = {in, "-o", out};
            } else {
                args = {"-if", in};
                args.insert(args.end(), r.options.begin(), r.options.end());
                args.insert(args.end(), {"-of", out});
            }
            // Without this, a run that writes nothing would be recorded with the bytes of the run
            // before it. With the file gone, the read below yields an empty string and size 0.
            fs::remove(out);
            std::string printed;
            const int code = tke::RunProgram(r.program, args, [&](const std::string& t) { printed += t; });
            std::ifstream file(out, std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            // The messages name the paths of this run.
            std::string messages = printed;
            // The output path holds the process id, so an unreplaced path would give a new digest
            // each run. The search starts over after each replacement and ends because the
            // placeholder does not contain the path.
            for (const std::string& path : {in, out})
                for (std::size_t at; (at = messages.find(path)) != std::string::npos;)
                    messages.replace(at, path.size(), "<path>");
            golden.Check(std::string("shared.") + name + "." + r.name,
                         std::to_string(code) + " " + goldens::Digest(messages) + " " +
                             std::to_string(bytes.str().size()) + " " + goldens::Digest(bytes.str()));
        }
    }
    fs::remove_all(work);
}

} // namespace
