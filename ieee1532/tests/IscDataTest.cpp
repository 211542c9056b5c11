// The ISC DATA reader and writer, and ParseData.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>

#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"
#include "platform/system/Clock.h"
#include "iscmodel/IscModel.h"

extern char** environ;

namespace {

using bstest::UnitTest;

const std::string kProgramFile = bstest::Board("cpld1532_program.isc");

class IscData : public UnitTest {
protected:
    // Reads a file, keeping the messages; null when no model was read.
    std::unique_ptr<BsIscData> Read(const std::string& path)
    {
        std::unique_ptr<BsIscData> model;
        try {
            model = ParseIscDataFile(path, true);
        } catch (const BsErrorList& list) {
            for (const BsMessage& m : list.Messages().messages)
                m_lines.push_back(m.Format());
            return nullptr;
        }
        m_lines = bstest::LogLines();
        BsMessageLog::Instance().Clear();
        return model;
    }
    bool Logged(const std::string& text) const { return bstest::HasLineContaining(m_lines, text); }

    std::vector<std::string> m_lines;
};

TEST_F(IscData, TheCpldsDataFileReadsIntoBlocksOfRows)
{
    const auto model = Read(kProgramFile);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->IsValid());
    EXPECT_EQ(model->Header().creationDate, "20240229.1130"); // a leap day
    EXPECT_EQ(model->Header().creator, "\"Tarkon test data\"");
    EXPECT_NO_THROW(model->CheckEntity("sim_cpld32"));
    EXPECT_THROW(model->CheckEntity("OTHER"), BsErrorNotFound);
    const BsIscDataBlock& array = model->FindBlock("ARRAY");
    ASSERT_EQ(array.PeekGroup(kIscRepeat)->GetCount(), 8);
    EXPECT_EQ(array.PeekGroup(kIscRepeat)->GetAt(4)->GetText(), "DEADBEEF");
    EXPECT_EQ(array.PeekGroup(kIscInitialize), nullptr);
    EXPECT_EQ(array.GetDataCRC().GetText(), "6548C751");
    EXPECT_THROW(model->FindBlock("usercode").GetDataCRC(), BsErrorNotFound);
    EXPECT_EQ(model->GetProcedureOption("PROC_PROGRAM_USERCODE", "usercode", "program"), "optional");
    EXPECT_THROW(model->GetProcedureOption("proc_secure", "", "PROGRAM"), BsErrorNotFound);
    EXPECT_EQ(model->GetTransmissionCRCText(), "A22F");
    EXPECT_TRUE(Logged("Info: " + kProgramFile + ": transmission CRC = 0xa22f"));
}

// The transmission CRC as python3-crcmod's X-25 computes it over the file
// up to the CRC itself, carriage returns removed.
TEST_F(IscData, TheTransmissionCrcAgreesWithAnIndependentCrc16)
{
    const char* python = "/usr/bin/python3";
    const std::string script = "import sys, re, crcmod.predefined\n"
                               "text = open(sys.argv[1], 'rb').read().replace(b'\\r', b'')\n"
                               "body = re.sub(rb'[0-9A-Fa-f]+\\s*$', b'', text)\n"
                               "print('%04x' % crcmod.predefined.mkCrcFun('x-25')(body))\n";
    const std::string out = Path("crc.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {python, "-c", script, kProgramFile};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, python, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        GTEST_SKIP() << "python3 with crcmod (Debian python3-crcmod) is not installed";
    std::string crc = bstest::ReadFile(out);
    while (!crc.empty() && (crc.back() == '\n' || crc.back() == '\r'))
        crc.pop_back();
    ASSERT_TRUE(Read(kProgramFile));
    EXPECT_TRUE(Logged("transmission CRC = 0x" + crc)) << crc;
    EXPECT_EQ(crc, "a22f"); // as the file states
}

TEST_F(IscData, LineEndsDoNotChangeTheTransmissionCrcButATrailingCommentDoes)
{
    const std::string text = bstest::ReadFile(kProgramFile);
    const std::string crlf = std::regex_replace(text, std::regex("\n"), "\r\n");
    ASSERT_TRUE(Read(Write("crlf.isc", crlf)));
    EXPECT_TRUE(Logged("transmission CRC = 0xa22f"));
    const std::string commented = std::regex_replace(text, std::regex("\\)\nA22F"), ")\n-- note\nA22F");
    EXPECT_FALSE(Read(Write("comment.isc", commented)));
    EXPECT_TRUE(Logged("Error: " + Path("comment.isc") + ": transmission CRC not match"));
}

TEST_F(IscData, FaultsOfTheFileAreReportedWithTheirCodes)
{
    const std::string text = bstest::ReadFile(kProgramFile);
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"no leap year", "20240229.1130", "20230229.1130", "at or near line 8: invalid date string"},
        {"month 13", "20240229.1130", "20241329.1130", "at or near line 8: invalid date string"},
        {"quoted row", "      DEADBEEF,", "      \"DEADBEEF\",", "at or near line 21: invalid hex string"},
        {"comma after the last block", "    )\n  )\n)", "    )\n  ),\n)", "at or near line 35: syntax error"},
        {"comma before the first block", "optional\n", "optional,\n", "at or near line 13: syntax error"},
        {"illegal character", "CAFE0042", "CAFE#042", "at or near line 32: illegal character"},
        {"unmatched quote", "creator \"Tarkon test data\"", "creator \"Tarkon", "unmatched qutation mark"},
        {"wrong standard", "STD_1532_2001", "STD_1149_1_2001", "at or near line 7: syntax error"},
        {"stated CRC wrong", "A22F\n", "A22E\n", "transmission CRC not match"},
    };
    for (const Case& c : cases) {
        const std::string broken = bstest::ReplaceFirst(text, c.from, c.to);
        ASSERT_NE(broken, text) << c.name;
        m_lines.clear();
        EXPECT_FALSE(Read(Write("broken.isc", broken))) << c.name;
        EXPECT_TRUE(Logged(c.message)) << c.name << "\n" << (m_lines.empty() ? "" : m_lines.back());
        BsUnit::Reset();
    }
}

TEST_F(IscData, ACrcOfZerosOrNoneIsNotCompared)
{
    const std::string text = bstest::ReadFile(kProgramFile);
    ASSERT_TRUE(Read(Write("zero.isc", std::regex_replace(text, std::regex("A22F\n"), "0000\n"))));
    const auto none = Read(Write("none.isc", std::regex_replace(text, std::regex("A22F\n"), "")));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetTransmissionCRCText(), "a22f"); // the computed one, stored
}

TEST_F(IscData, AMissingFileAndAnOverlongTokenEndTheReadWithAnError)
{
    EXPECT_FALSE(Read(Path("absent.isc")));
    EXPECT_TRUE(Logged("Error: " + Path("absent.isc") + ": cannot open"));
    const std::string text = bstest::ReadFile(kProgramFile);
    const std::string big = std::regex_replace(text, std::regex("DEADBEEF"), std::string(9000, 'F'));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Read(Write("big.isc", big)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("token too large"), std::string::npos);
}

TEST_F(IscData, KeywordsInAnyCaseRowsOfSeveralWordsAndEmptyBlocks)
{
    const std::string text = "ieee_1532_data ( HEADER ( Std_Version std_1532_2001 ENTITY A, b )\n"
                             "DATA Array_TDO ( REPEAT ( 12 34, 56 ) ),\n"
                             "data empty ( ) )";
    const auto model = Read(Write("mixed.isc", text));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->FindBlock("array_tdo").GetGroup(kIscRepeat).GetAt(0)->GetText(), "1234");
    EXPECT_EQ(model->FindBlock("ARRAY_TDO").GetGroup(kIscRepeat).GetCount(), 2);
    EXPECT_NO_THROW(model->CheckEntity("B"));
    EXPECT_FALSE(model->IsValid()); // the empty block
}

TEST_F(IscData, TheWriterPrintsAModelThatReadsBackTheSame)
{
    BsIscData out("SIM_CPLD32");
    out.Header().creationDate = "20240102.0304";
    BsIscDataBlock& array = out.AddItem("array");
    array.AppendRow(kIscRepeat, "0A");
    array.AppendRow(kIscRepeat, "0B");
    out.AddItem("FLOW_X_data").AppendRow(kIscInitialize, "1");
    out.Blocks().GetAt(0)->SetUnprocessed(true);
    std::ostringstream text;
    BsIscDataWriter(text, "\t").Write(out);
    EXPECT_EQ(text.str(),
              "IEEE_1532_Data\n(\n\theader\n\t(\n\t\tstd_version STD_1532_2001\n\t\tcreation_date 20240102.0304\n"
              "\t\tentity\n\t\t\tSIM_CPLD32\n\t)\n\tunprocessed data array\n\t(\n\t\trepeat\n\t\t(\n\t\t\t0A,\n"
              "\t\t\t0B\n\t\t)\n\t),\n\tdata FLOW_X_data\n\t(\n\t\tinitialize\n\t\t(\n\t\t\t1\n\t\t)\n\t)\n)");
    const auto back = Read(Write("back.isc", text.str()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->FindBlock("ARRAY").IsUnprocessed());
    EXPECT_EQ(back->FindBlock("array").GetGroup(kIscRepeat).GetAt(1)->GetText(), "0B");

    // The stamp of an exported file: the day, a point, minutes and seconds.
    const char* tz = std::getenv("TZ");
    const std::string oldTz = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    platform::VirtualClock clock(1798765432); // 2027-01-01 01:03:52 UTC
    {
        platform::ScopedClock use(clock);
        out.StampCreationDate();
    }
    if (tz)
        setenv("TZ", oldTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(out.Header().creationDate, "20270101.0352");
}

TEST_F(IscData, ParseDataHandsTheArrayCrcAndTheUsercodeToTheHost)
{
    IscUserInterface ui;
    EXPECT_EQ(ParseData(kProgramFile.c_str(), &ui, nullptr), kScanUnitOk);
    EXPECT_EQ(ui.dataCrc, 0x6548C751u);
    EXPECT_EQ(ui.usercodeValue, 0xCAFE0042u);
    EXPECT_EQ(ui.usercodeMask, 0xFFFFFFFFu);

    IscUserInterface none;
    none.usercodeValue = 7;
    const std::string plain = Write("plain.isc", "IEEE_1532_Data ( header ( std_version STD_1532_2001 ) "
                                                 "data other ( initialize ( 1 ) data_CRC ( 5 ) ) )");
    EXPECT_EQ(ParseData(plain.c_str(), &none, nullptr), kScanUnitOk);
    EXPECT_EQ(none.dataCrc, 0u);
    EXPECT_EQ(none.usercodeValue, 7u); // no USERCODE block: unchanged

    const std::string log = Path("data.log");
    EXPECT_EQ(ParseData(Path("absent.isc").c_str(), &ui, log.c_str()), kScanUnitCannotRead);
    EXPECT_TRUE(bstest::HasLine(bstest::Lines(log), "Error: " + Path("absent.isc") + ": cannot open"));
}

} // namespace
