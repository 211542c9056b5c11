/*
 * Writes jobs with JobCodec, reads them back and compares the result with the project, with the
 * exact file text and, where xmllint is installed, with the DTD. ReadJob and WriteJob wrap the
 * codec's order of calls: name the file, then read or set the project and write. The table of read
 * cases puts small pieces of XML into a fixed frame and checks the return code, the number of
 * recorded errors and a counter. The remaining tests cover writes that must fail without touching
 * the file already there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "programs/fleet/JOBProject.h"
#include "programs/fleet/JobCodec.h"
#include "programs/fleet/tests/FleetTestSupport.h"
#include "rules/ConverterRunner.h"

namespace {

using fleettest::ReadText;
using fleettest::WriteText;

// The exact head the codec writes, tabs and line ends included: one test compares a whole file
// with it, others use it to build their input.
const std::string kHead = "<?xml version='1.0' encoding='utf-8' ?>\r\n"
                          "<!DOCTYPE\t\tqorJOB\tSYSTEM\t\"QorJOB.dtd\" >\r\n";

// What remains of a read once the codec is gone. The project is null if the codec has none to
// offer.
struct ReadResult {
    int rc = 0;
    std::unique_ptr<JOBProject> project;
    int errors = 0; // texts the reader recorded
};

ReadResult ReadJob(const std::string& path)
{
    JobCodec codec;
    ReadResult r;
    r.rc = codec.InitJOBFile(path.c_str(), fleettest::BinDir().c_str(), "READ");
    // Reads only if the file could be set up; otherwise the code of that step is the result.
    if (r.rc >= 0)
        r.rc = codec.Read();
    codec.CloseFile();
    // Copied, because the result outlives the codec that GetJOB belongs to.
    if (codec.GetJOB())
        r.project = std::make_unique<JOBProject>(codec.GetJOB());
    r.errors = codec.GetErrorHandler()->GetNumberOfErrorOccured();
    return r;
}

// The project may be null, which is how the test for kErrNoProject uses it.
int WriteJob(const std::string& path, const JOBProject* project)
{
    JobCodec codec;
    int rc = codec.InitJOBFile(path.c_str(), fleettest::BinDir().c_str(), "WRITE");
    if (rc < 0)
        return rc;
    codec.SetJOB(project);
    return codec.Write();
}

// xmllint checks the file against the DTD beside the programs.
int Xmllint(const std::string& path, std::string& output)
{
    const rules::ProcessResult r = rules::RunProcess(
        "/usr/bin/xmllint", {"--valid", "--noout", "--path", fleettest::BinDir(), path}, "", output);
    // A process that did not exit by itself gives -1, which cannot be taken for xmllint's success,
    // 0.
    return r.exited ? r.exitCode : -1;
}

// A job full of awkward values: markup characters, quotes, a line break, letters outside ASCII,
// positions out of order and an inactive board. Counters follow from the position, so board 3 has
// 103 passes and 3 failures, and a mix-up of boards shows.
std::unique_ptr<JOBProject> Station()
{
    auto p = std::make_unique<JOBProject>();
    p->SetComment("Line <3> & \"night\" shift\r\nsecond line");
    p->SetLotNumber("LOT-2026/12 \xC3\xA9t\xC3\xA9");
    p->SetCounter(41);
    p->SetSerialProgramMode(false);
    JOBChain* chain = p->NewChain();
    for (uint16_t pos : {3, 1, 2}) {
        JOBChainBoard* b = chain->NewBoard();
        b->SetPos(pos);
        b->SetActive(pos != 2);
        b->SetRef(("Board " + std::to_string(pos)).c_str());
        b->SetFile(("/jobs/b" + std::to_string(pos) + " & more.xcf").c_str());
        b->SetFileTime("12/29/26 03:14:00");
        b->SetCable("USB2");
        b->SetPortAdd(("FTUSB-" + std::to_string(pos - 1)).c_str());
        b->SetPortID("A<B>&C");
        b->SetPassCounter(static_cast<uint16_t>(100 + pos));
        b->SetFailCounter(pos);
    }
    return p;
}

TEST(JobCodec, AJobWrittenPassesXmllintAndReadsBackEqual)
{
    // Without xmllint the whole test is skipped, the reading back included.
    if (::access("/usr/bin/xmllint", X_OK) != 0)
        GTEST_SKIP() << "xmllint is not installed (scripts/install-deps installs libxml2-utils)";
    fleettest::Folder folder;
    const std::string path = folder.File("station.job");
    const auto written = Station();
    ASSERT_EQ(WriteJob(path, written.get()), 0);

    std::string lint;
    EXPECT_EQ(Xmllint(path, lint), 0) << lint;
    const std::string text = ReadText(path);
    // In a port identifier each angle bracket becomes a dash, and the ampersand is escaped. The
    // comment, in contrast, gets its brackets back when read.
    EXPECT_NE(text.find("\t\t\t<PortID>A-B-&amp;C</PortID>\r\n"), std::string::npos) << text;
    // The file keeps the order in which boards were added, so position 3 comes first. Sorting
    // happens on reading.
    EXPECT_NE(text.find("\t<SerialMode value=\"FALSE\"/>\r\n\t<Chain>\r\n\t\t<Board>\r\n\t\t\t<Pos>3</Pos>\r\n"),
              std::string::npos)
        << text;

    const ReadResult back = ReadJob(path);
    ASSERT_EQ(back.rc, 0);
    const JOBProject& p = *back.project;
    // An XML parser turns a plain CR LF into LF, so this also checks that the line break in the
    // comment survives the round trip.
    EXPECT_STREQ(p.GetComment(), written->GetComment());
    EXPECT_STREQ(p.GetLotNumber(), written->GetLotNumber());
    EXPECT_EQ(p.GetCounter(), 41);
    EXPECT_FALSE(p.GetSerialProgramMode());
    ASSERT_EQ(p.GetChainCount(), 1);
    const JOBChain& chain = *p.GetChain(0);
    ASSERT_EQ(chain.GetBoardCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const JOBChainBoard& b = *chain.GetBoard(i);
        const uint16_t pos = static_cast<uint16_t>(i + 1); // read back in position order
        EXPECT_EQ(b.GetPos(), pos);
        EXPECT_EQ(b.GetActive(), pos != 2);
        EXPECT_EQ(std::string(b.GetFile()), "/jobs/b" + std::to_string(pos) + " & more.xcf");
        EXPECT_STREQ(b.GetFileTime(), "12/29/26 03:14:00");
        EXPECT_STREQ(b.GetCable(), "USB2");
        EXPECT_EQ(std::string(b.GetPortAdd()), "FTUSB-" + std::to_string(pos - 1));
        EXPECT_STREQ(b.GetPortID(), "A-B-&C");
        EXPECT_EQ(b.GetPassCounter(), 100 + pos);
        EXPECT_EQ(b.GetFailCounter(), pos);
    }
}

TEST(JobCodec, AnEmptyCommentAndNoLotNumberStayThatWay)
{
    fleettest::Folder folder;
    const std::string path = folder.File("plain.job");
    JOBProject p;
    ASSERT_EQ(WriteJob(path, &p), 0);
    const std::string text = ReadText(path);
    // The comment element is written even when empty, but a missing lot number leaves no element.
    // That is how the two stay different on reading: an empty text and a null pointer.
    EXPECT_EQ(text, kHead + "<qorJOB version=\"1.0\">\r\n\t<Comment></Comment>\r\n"
                            "\t<ProcessCounter>0</ProcessCounter>\r\n\t<SerialMode value=\"TRUE\"/>\r\n</qorJOB>\r\n");
    const ReadResult back = ReadJob(path);
    ASSERT_EQ(back.rc, 0);
    EXPECT_STREQ(back.project->GetComment(), "");
    EXPECT_EQ(back.project->GetLotNumber(), nullptr);
}

struct ReadCase {
    const char* name;
    const char* body; // inside qorJOB
    int rc;
    // Sixteen bits wide like the counter itself: 70000 is read as 70000 - 65536 = 4464.
    uint16_t pass;  // of the first board, when the read succeeds
};

// The cases mark the line between refusing and passing over. A misplaced element with content
// fails, an empty misplaced one is ignored. An unknown element is skipped with its content, so the
// 9 inside Gadget does not count and the 5 after it does.
const ReadCase kReadCases[] = {
    {"PosDirectlyInsideAChainFails", "<Chain><Pos>1</Pos></Chain>", JobCodec::kErrMisplaced, 0},
    {"BoardInsideABoardFails", "<Chain><Board><Board/><Board></Board></Board></Chain>", JobCodec::kErrMisplaced, 0},
    // It would take the boards after it, and leave the outer board's last
    // elements without a board.
    {"ChainInsideABoardFails",
     "<Chain><Board><Pos>2</Pos></Board><Board><Pos>1</Pos><Chain></Chain><PassCounter>1</PassCounter></Board></Chain>",
     JobCodec::kErrMisplaced, 0},
    {"ChainInsideAChainFails", "<Chain><Chain><Board><Pos>1</Pos></Board></Chain></Chain>", JobCodec::kErrMisplaced, 0},
    {"ASecondRootFails", "<qorJOB></qorJOB>", JobCodec::kErrSecondRoot, 0},
    {"AnUnknownElementIsPassedOverWithItsContent",
     "<Chain><Board><Pos>1</Pos><Gadget><PassCounter>9</PassCounter></Gadget><PassCounter>5</PassCounter></Board></Chain>",
     0, 5},
    {"AnEmptyMisplacedElementIsIgnored", "<Chain><Active value=\"TRUE\"/><Board><PassCounter>2</PassCounter></Board></Chain>",
     0, 2},
    {"ACounterKeepsSixteenBits", "<Chain><Board><PassCounter>70000</PassCounter></Board></Chain>", 0, 4464},
    {"ACounterReadsAsAtoiDoes", "<Chain><Board><PassCounter>  12abc</PassCounter></Board></Chain>", 0, 12},
};

class JobCodecRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JobCodecRead, ReadsAsTheFormatSays)
{
    const ReadCase& c = GetParam();
    fleettest::Folder folder;
    const std::string path = folder.File("case.job");
    // Version 2.5 differs from the 1.0 that the codec writes, so the check below proves it was
    // read from the file.
    WriteText(path, kHead + "<qorJOB version=\"2.5\">" + c.body + "</qorJOB>\r\n");
    const ReadResult r = ReadJob(path);
    EXPECT_EQ(r.rc, c.rc);
    // However deep the fault lies, its text is recorded once.
    EXPECT_EQ(r.errors, c.rc < 0 ? 1 : 0);
    if (c.rc == 0) {
        // ASSERT stops here on a null project or a wrong count, before the lines after it use the
        // pointers.
        ASSERT_NE(r.project, nullptr);
        EXPECT_STREQ(r.project->GetVersion(), "2.5");
        ASSERT_EQ(r.project->GetChainCount(), 1);
        ASSERT_EQ(r.project->GetChain(0)->GetBoardCount(), 1);
        EXPECT_EQ(r.project->GetChain(0)->GetBoard(0)->GetPassCounter(), c.pass);
    }
}

// The names become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, JobCodecRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JobCodec, AFileThatIsNoJobFileFails)
{
    fleettest::Folder folder;
    const std::string path = folder.File("bad.job");
    // The end tag of the root meets an open Comment, so the XML is not well formed.
    WriteText(path, kHead + "<qorJOB><Comment>unclosed</qorJOB>");
    EXPECT_LT(ReadJob(path).rc, 0);
    EXPECT_LT(ReadJob(folder.File("missing.job")).rc, 0);
}

TEST(JobCodec, AWriteThatCannotSucceedLeavesTheOldFile)
{
    fleettest::Folder folder;
    const std::string path = folder.File("kept.job");
    WriteText(path, "old contents\n");

    EXPECT_EQ(WriteJob(path, nullptr), JobCodec::kErrNoProject);
    // The old text is intact, so a write must not empty the file before it knows that the project
    // can be written.
    EXPECT_EQ(ReadText(path), "old contents\n");

    JOBProject latin1;
    latin1.SetComment("caf\xE9"); // not UTF-8, which the file declares
    EXPECT_EQ(WriteJob(path, &latin1), JobCodec::kErrForbiddenText);
    EXPECT_EQ(ReadText(path), "old contents\n");

    JOBProject control;
    // The bell character is valid UTF-8, but XML 1.0 forbids it even in escaped form.
    control.NewChain()->NewBoard()->SetRef("bell\x07");
    EXPECT_EQ(WriteJob(path, &control), JobCodec::kErrForbiddenText);
    EXPECT_EQ(ReadText(path), "old contents\n");

    // This project still holds the forbidden bell, yet the result is kErrOutput: the missing
    // folder is reported ahead of the text.
    EXPECT_EQ(WriteJob(folder.File("no/such/folder/x.job"), &control), JobCodec::kErrOutput);
}

TEST(JobCodec, LongPortIdentifiersAreKeptWhole)
{
    fleettest::Folder folder;
    const std::string path = folder.File("long.job");
    JOBProject p;
    // A fixed buffer of fewer than 3000 characters, on writing or on reading, would cut this text
    // and fail the comparison.
    const std::string id(3000, 'x');
    p.NewChain()->NewBoard()->SetPortID(id.c_str());
    ASSERT_EQ(WriteJob(path, &p), 0);
    const ReadResult r = ReadJob(path);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(std::string(r.project->GetChain(0)->GetBoard(0)->GetPortID()), id);
}

} // namespace
