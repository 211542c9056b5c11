/*
 * Tests a handler that reads an error catalogue from a text file and also keeps a list of errors
 * that occurred. Each fixture test writes its catalogue into a directory of its own, points a
 * handler at it with SetDefaultDir and Initialize, loads groups with GetErrorList and looks
 * entries up by number and group. A code joins the two, with the group in the upper 16 bits and
 * the number in the lower 16. The record list works without a catalogue and is tested separately.
 * The last tests cover the shipped catalogue and the sharing of a read catalogue between handlers.
 */
#include "base/ErrorHandler.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An Offset line sets the group for the entries after it, and an entry before the first one lands
// in group 0xFFFE. Number 5 occurs in groups 2 and 3 to show that the group tells them apart. The
// first line stands before the definition mark and yields no entry.
const char* const kSample =
    "Message catalogue for the tests\n"
    "<ErrorMessageDefinition>\n"
    "1 <S/> Before any group <S/> <E/>\n"
    "Offset <S/> 2 <E/>\n"
    "5 <S/> Five <S/> STOP <E/>\n"
    "-5 <S/> Minus five <S/> go on <E/>\n"
    "Offset <S/> 3 <E/>\n"
    "5 <S/> Bad <S/> STOP <E/>\n";

// A copy of one loaded entry with the message held as a string, so that whole lists can be
// compared by content. The flag is 0 for STOP and 1 for anything else.
struct Def {
    uint32_t code;
    std::string message;
    uint16_t flag;
    bool operator==(const Def&) const = default;
};

// GoogleTest uses this to print a mismatch. The code is shown in hex so that group and number can
// be read off; the stream then goes back to decimal for the flag.
std::ostream& operator<<(std::ostream& os, const Def& d)
{
    return os << std::hex << "0x" << d.code << std::dec << " '" << d.message << "' " << d.flag;
}

class ErrorHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep runs in parallel, and tests within one run, out of each
        // other's files.
        dir = fs::temp_directory_path() / ("bkit03-errors-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const std::string& text, const char* name = "ErrorList.txt")
    {
        // Binary mode keeps the CRLF and zero bytes of the test texts as they are. The temporary
        // stream closes at the end of the statement, so the text is on disk before a handler reads
        // it.
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // Initialises a handler on the catalogue text, loads group g with
    // GetErrorList and returns that result.
    int Load(ErrorHandler& h, const std::string& text, int g)
    {
        Write(text);
        h.SetDefaultDir(dir.c_str());
        // Group -2 loads no entries, so whatever is found later came from the GetErrorList call
        // below, whose result is the one returned.
        EXPECT_EQ(h.Initialize("ErrorList.txt", -2), 0);
        return h.GetErrorList(g);
    }

    // The loaded definitions, found back through GetErrorElement by code.
    static std::vector<Def> Defs(ErrorHandler& h, const std::vector<uint32_t>& codes)
    {
        std::vector<Def> out;
        // Codes without an entry are left out and the order follows codes, so one vector
        // comparison finds missing as well as surplus entries.
        for (uint32_t code : codes) {
            ErrorElement* e = h.GetErrorElement(static_cast<unsigned short>(code & 0xFFFF),
                                                static_cast<unsigned short>(code >> 16));
            if (e != nullptr)
                out.push_back({e->code, e->GetErrorMessage() ? e->GetErrorMessage() : "(null)", e->flag});
        }
        return out;
    }

    fs::path dir;
};

TEST_F(ErrorHandlerTest, GroupSelection)
{
    struct Case {
        int group;
        std::vector<Def> want;
    };
    // 0x0002FFFB is number -5 in group 2, because -5 in 16 bits is 0xFFFB.
    const std::vector<uint32_t> all = {0xFFFE0001, 0x00020005, 0x0002FFFB, 0x00030005};
    // -1 selects every group, including the entries before the first Offset. A group that does not
    // exist, such as 9, is no error and just loads nothing.
    const Case cases[] = {
        {-1,
         {{0xFFFE0001, "Before any group", 1},
          {0x00020005, "Five", 0},
          {0x0002FFFB, "Minus five", 1},
          {0x00030005, "Bad", 0}}},
        {2, {{0x00020005, "Five", 0}, {0x0002FFFB, "Minus five", 1}}},
        {3, {{0x00030005, "Bad", 0}}},
        {9, {}},
        {-2, {}},
    };
    for (const auto& c : cases) {
        ErrorHandler h;
        EXPECT_EQ(Load(h, kSample, c.group), 0) << "group " << c.group;
        EXPECT_EQ(Defs(h, all), c.want) << "group " << c.group;
    }
}

TEST_F(ErrorHandlerTest, NegativeNumberIsFoundAsItsLow16Bits)
{
    ErrorHandler h;
    ASSERT_EQ(Load(h, kSample, 2), 0);
    // The lookup takes an unsigned number, so -5 has to be passed as 65531.
    const short minusFive = -5;
    ErrorElement* e = h.GetErrorElement(static_cast<unsigned short>(minusFive), 2);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->GetErrorMessage(), "Minus five");
    EXPECT_EQ(h.GetErrorElement(5, 4), nullptr);
}

TEST_F(ErrorHandlerTest, StatementForms)
{
    struct Case {
        const char* what;
        const char* body;      // after the definition line, in group 1
        std::vector<Def> want; // in group 1
        int result;
    };
    // Codes here are group 1 with the number, so 0x10002 is entry 2. The result is 0 for a clean
    // read, -4 when a statement was malformed and the rest still loaded, and -1 when the file ends
    // inside a comment.
    const Case cases[] = {
        {"lower-case stop continues", "1 <S/> a <S/> stop <E/>\n", {{0x10001, "a", 1}}, 0},
        {"empty flag continues", "1 <S/> a <S/><E/>\n", {{0x10001, "a", 1}}, 0},
        {"message split over two lines joins without a blank",
         "1 <S/> Cannot\n   open <S/> STOP <E/>\n",
         {{0x10001, "Cannotopen", 0}},
         0},
        {"two entries on one line", "1 <S/> a <S/> <E/> 2 <S/> b <S/> STOP <E/>\n",
         {{0x10001, "a", 1}, {0x10002, "b", 0}}, 0},
        {"comment on its own lines hides only itself",
         "1 <S/> a <S/> <E/>\n<!-- note\n still note -->\n2 <S/> b <S/> <E/>\n",
         {{0x10001, "a", 1}, {0x10002, "b", 1}},
         0},
        {"comment behind an entry discards the entry", "1 <S/> a <S/> <E/> <!-- c -->\n2 <S/> b <S/> <E/>\n",
         {{0x10002, "b", 1}}, 0},
        {"text after a comment starts the next statement", "<!-- a\n--> 3 <S/> c <S/> <E/>\n",
         {{0x10003, "c", 1}}, 0},
        {"CRLF line ends", "1 <S/> a <S/> STOP <E/>\r\n2 <S/> b <S/> <E/>\r\n",
         {{0x10001, "a", 0}, {0x10002, "b", 1}}, 0},
        {"entry without two separators is skipped and reported", "1 <S/> a <E/>\n2 <S/> b <S/> <E/>\n",
         {{0x10002, "b", 1}}, -4},
        {"number that is no number is read as 0 and reported", "x1 <S/> a <S/> <E/>\n", {{0x10000, "a", 1}}, -4},
        {"unfinished statement at the end is reported", "1 <S/> a <S/> <E/>\n2 <S/> b <S/>\n",
         {{0x10001, "a", 1}}, -4},
        {"file ending inside a comment keeps what came before",
         "1 <S/> a <S/> <E/>\n<!-- never closed\n2 <S/> b <S/> <E/>\n",
         {{0x10001, "a", 1}},
         -1},
    };
    for (const auto& c : cases) {
        ErrorHandler h;
        // Every body gets the same two opening lines, which leaves the statement form under test
        // as the only difference.
        const int rc = Load(h, std::string("<ErrorMessageDefinition>\nOffset <S/> 1 <E/>\n") + c.body, 1);
        EXPECT_EQ(rc, c.result) << c.what;
        // 0x10000 is asked for too, because an unreadable number is stored as 0.
        EXPECT_EQ(Defs(h, {0x10000, 0x10001, 0x10002, 0x10003}), c.want) << c.what;
        // The problem text must be empty exactly when the result is 0.
        EXPECT_EQ(std::string(h.GetCatalogueProblem()).empty(), rc == 0) << c.what << ": " << h.GetCatalogueProblem();
    }
}

TEST_F(ErrorHandlerTest, WordOffsetInAMessageStartsANewGroup)
{
    ErrorHandler h;
    // The word inside the message of entry 2 ends group 1 there, so neither entry 2 nor entry 3
    // can be found in it.
    Load(h, "<ErrorMessageDefinition>\nOffset <S/> 1 <E/>\n1 <S/> a <S/> <E/>\n"
            "2 <S/> Offset wrong <S/> <E/>\n3 <S/> c <S/> <E/>\n",
         -1);
    EXPECT_NE(h.GetErrorElement(1, 1), nullptr);
    EXPECT_EQ(h.GetErrorElement(2, 1), nullptr);
    EXPECT_EQ(h.GetErrorElement(3, 1), nullptr);
}

TEST_F(ErrorHandlerTest, LaterSectionOfTheSameGroupIsNotRead)
{
    ErrorHandler h;
    // Reading group 1 stops at the Offset line of group 2. Neither the second section of group 1
    // nor the unclosed comment at the end is reached, so the result stays 0.
    EXPECT_EQ(Load(h, "<ErrorMessageDefinition>\nOffset <S/> 1 <E/>\n1 <S/> a <S/> <E/>\nOffset <S/> 2 <E/>\n"
                      "Offset <S/> 1 <E/>\n2 <S/> b <S/> <E/>\n<!-- open",
                   1),
              0);
    EXPECT_NE(h.GetErrorElement(1, 1), nullptr);
    EXPECT_EQ(h.GetErrorElement(2, 1), nullptr);
}

TEST_F(ErrorHandlerTest, MalformedCataloguesGiveAClearErrorAndLoadNothing)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // The noise text is given its length of 13, since it begins with a zero byte and would
    // otherwise be taken as empty.
    const Case cases[] = {
        {"no definition block", "1 <S/> a <S/> <E/>\n"},
        {"empty file", ""},
        {"binary noise", std::string("\x00\xFF\x01<E/><S/>\n\n", 13)},
    };
    for (const auto& c : cases) {
        ErrorHandler h;
        EXPECT_EQ(Load(h, c.text, -1), -1) << c.what;
        // Number 1 in group 0xFFFE is where the entry of the first case would land if it were
        // accepted without a definition mark.
        EXPECT_EQ(h.GetErrorElement(1, 0xFFFE), nullptr) << c.what;
        EXPECT_NE(std::string(h.GetCatalogueProblem()).find("ErrorMessageDefinition"), std::string::npos)
            << c.what;
    }
}

TEST_F(ErrorHandlerTest, GetErrorListAddsToWhatIsLoaded)
{
    ErrorHandler h;
    Load(h, kSample, 2);
    // Loading group 3 must not drop group 2, so number 5 is found in both afterwards.
    EXPECT_EQ(h.GetErrorList(3), 0);
    EXPECT_NE(h.GetErrorElement(5, 2), nullptr);
    EXPECT_NE(h.GetErrorElement(5, 3), nullptr);
}

TEST_F(ErrorHandlerTest, CatalogueIsReadOnceAndKept)
{
    ErrorHandler h;
    Load(h, kSample, 2);
    // With the file gone, group 3 can only come from the text this handler kept at its first read.
    fs::remove(dir / "ErrorList.txt");
    EXPECT_NE(h.GetErrorElement(5, 2), nullptr);
    EXPECT_EQ(h.GetErrorList(3), 0);
    EXPECT_NE(h.GetErrorElement(5, 3), nullptr);
    h.SetErrorOccured("still recorded");
    EXPECT_EQ(h.GetNumberOfErrorOccured(), 1);
}

TEST_F(ErrorHandlerTest, InitializeResults)
{
    Write(kSample);
    {
        ErrorHandler h;
        // A null or empty name gives -1, while a name whose file cannot be found gives -2 and is
        // mentioned in the problem text.
        EXPECT_EQ(h.Initialize(nullptr, -1), -1);
        EXPECT_EQ(h.Initialize("", -1), -1);
    }
    {
        ErrorHandler h;
        h.SetDefaultDir(dir.c_str());
        EXPECT_EQ(h.Initialize("Missing.txt", -1), -2);
        EXPECT_EQ(h.GetErrorElement(5, 2), nullptr);
        EXPECT_NE(std::string(h.GetCatalogueProblem()).find("Missing.txt"), std::string::npos);
    }
    {
        ErrorHandler h; // no directory: the name alone, relative to the working directory
        const std::string path = (dir / "ErrorList.txt").string();
        EXPECT_EQ(h.Initialize(path.c_str(), 3), 0);
        EXPECT_NE(h.GetErrorElement(5, 3), nullptr);
    }
    {
        ErrorHandler h; // an empty directory cannot be entered
        h.SetDefaultDir("");
        EXPECT_EQ(h.Initialize("ErrorList.txt", -1), -2);
        // The path is directory, slash and name, and it is stored even when the call fails; an
        // empty directory therefore leaves a leading slash.
        EXPECT_STREQ(h.GetErrorFilename(), "/ErrorList.txt");
    }
    {
        ErrorHandler h;
        h.SetDefaultDir(dir.c_str());
        EXPECT_EQ(h.Initialize("ErrorList.txt", 2), 0);
        h.SetErrorOccured("old");
        // A second Initialize starts over: the records and the entries of group 2 are dropped
        // before group 3 is loaded.
        EXPECT_EQ(h.Initialize("ErrorList.txt", 3), 0);
        EXPECT_EQ(h.GetNumberOfErrorOccured(), 0);
        EXPECT_EQ(h.GetErrorElement(5, 2), nullptr);
        EXPECT_NE(h.GetErrorElement(5, 3), nullptr);
    }
}

TEST_F(ErrorHandlerTest, MissingPathOrDirectoryFails)
{
    Write(kSample);
    ErrorHandler h;
    const std::string file = (dir / "ErrorList.txt").string();
    // The directory is set to a regular file, which cannot be entered, so a proper name fails with
    // -2 as well.
    h.SetDefaultDir(file.c_str());
    EXPECT_EQ(h.Initialize("", -1), -1);
    EXPECT_EQ(h.GetErrorList(-1), -2); // no path set yet
    EXPECT_EQ(h.Initialize("x", -1), -2);

    ErrorHandler g;
    g.SetDefaultDir(dir.c_str());
    ASSERT_EQ(g.Initialize("ErrorList.txt", 2), 0);
    // The directory is checked on each load, so a bad one gives -3 even though the catalogue was
    // read before.
    g.SetDefaultDir((dir / "nowhere").c_str());
    EXPECT_EQ(g.GetErrorList(3), -3);
}

TEST_F(ErrorHandlerTest, RecordsWithoutACatalogueAreKept)
{
    ErrorHandler h;
    h.SetErrorOccured("first");
    // The number comes before the group: 12 and 7 give 0x0007000C. Without them the code is 0.
    h.SetErrorOccured("second", 12, 7);
    ASSERT_EQ(h.GetNumberOfErrorOccured(), 2);
    EXPECT_STREQ(h.GetErrorOccured(0), "first");
    EXPECT_EQ(h.GetErrorOccuredCode(0), 0u);
    EXPECT_EQ(h.GetErrorOccuredCode(1), 0x0007000Cu);
    EXPECT_EQ(h.GetErrorOccured(-1), nullptr);
    EXPECT_EQ(h.GetErrorOccured(2), nullptr);
    // A null text still makes a record, with an empty message, so the count goes up.
    h.SetErrorOccured(nullptr);
    EXPECT_STREQ(h.GetErrorOccured(2), "");
}

TEST_F(ErrorHandlerTest, SetLastErrorOccuredReplacesOrAppends)
{
    ErrorHandler h;
    // With no record to replace, the call appends. Below it overwrites "b" with "c" and its code,
    // and the count stays at 2.
    h.SetLastErrorOccured("only");
    EXPECT_EQ(h.GetNumberOfErrorOccured(), 1);
    h.SetErrorOccured("b");
    h.SetLastErrorOccured("c", 3, 2);
    ASSERT_EQ(h.GetNumberOfErrorOccured(), 2);
    EXPECT_STREQ(h.GetErrorOccured(0), "only");
    EXPECT_STREQ(h.GetErrorOccured(1), "c");
    EXPECT_EQ(h.GetErrorOccuredCode(1), 0x00020003u);
}

TEST_F(ErrorHandlerTest, AppendErrorOccuredTakesTheRecordsBeyondOwnCount)
{
    ErrorHandler from;
    for (const char* t : {"r0", "r1", "r2", "r3", "r4"})
        from.SetErrorOccured(t);
    ErrorHandler into;
    into.SetErrorOccured("mine0");
    into.SetErrorOccured("mine1");
    // The count of the receiver is the index to start from: with 2 records of its own it takes r2,
    // r3 and r4 and skips r0 and r1.
    into.AppendErrorOccured(&from);
    ASSERT_EQ(into.GetNumberOfErrorOccured(), 5);
    EXPECT_STREQ(into.GetErrorOccured(1), "mine1");
    EXPECT_STREQ(into.GetErrorOccured(2), "r2");
    EXPECT_STREQ(into.GetErrorOccured(4), "r4");
    into.AppendErrorOccured(nullptr);
    // Null and the handler itself both leave the list unchanged.
    into.AppendErrorOccured(&into);
    EXPECT_EQ(into.GetNumberOfErrorOccured(), 5);
}

TEST_F(ErrorHandlerTest, ErrorElementMessage)
{
    ErrorElement e;
    EXPECT_EQ(e.GetErrorMessage(), nullptr);
    // A new element has the continue flag, not STOP.
    EXPECT_EQ(e.flag, 1);
    EXPECT_EQ(e.code, 0u);
    e.SetErrorMessage("text");
    // Null leaves the earlier message in place.
    e.SetErrorMessage(nullptr);
    EXPECT_STREQ(e.GetErrorMessage(), "text");
}

TEST(ErrorHandlerCatalogueTest, ShippedCatalogueParsesCleanly)
{
    ErrorHandler h;
    // The macro has to expand to a string literal, because it is joined with "/data" at compile
    // time.
    h.SetDefaultDir(TARKON_SOURCE_DIR "/data");
    ASSERT_EQ(h.Initialize("ErrorList.txt", -2), 0);
    EXPECT_EQ(h.GetErrorList(-1), 0) << h.GetCatalogueProblem();
    // Each group is loaded again by itself, so a failure names the group it lies in.
    for (int group = 2; group <= 8; ++group)
        EXPECT_EQ(h.GetErrorList(group), 0) << "group " << group << ": " << h.GetCatalogueProblem();
}

// Every reader makes a handler of its own: a catalogue that stays as it was
// is read once for all of them, and one that changes is read again, also
// when it changed within the same moment and kept its size.
TEST_F(ErrorHandlerTest, ACatalogueIsReadOnceForEveryHandlerWhileItStaysAsItWas)
{
    Write(kSample);
    const fs::path file = dir / "ErrorList.txt";
    // An hour-old time stamp sets this apart from a file written just now, which the second half
    // of the test expects to be read afresh.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // The counter is shared by all handlers in the process, so only the difference counts.
    const unsigned long before = ErrorHandler::CatalogueFileReads();
    for (int i = 0; i < 5; ++i) {
        ErrorHandler h;
        h.SetDefaultDir(dir.c_str());
        ASSERT_EQ(h.Initialize("ErrorList.txt", 2), 0);
        ASSERT_NE(h.GetErrorElement(5, 2), nullptr);
        EXPECT_STREQ(h.GetErrorElement(5, 2)->GetErrorMessage(), "Five");
    }
    EXPECT_EQ(ErrorHandler::CatalogueFileReads() - before, 1u);

    // The same size, written just now: each handler reads what stands.
    std::string changed = kSample;
    // Both words have four letters, so the file size stays the same and cannot reveal the change.
    changed.replace(changed.find("Five"), 4, "Vijf");
    for (const char* expected : {"Vijf", "Five"}) {
        // Turning one side into a string compares the letters rather than the addresses of two
        // literals.
        std::string text = expected == std::string("Vijf") ? changed : std::string(kSample);
        Write(text);
        ErrorHandler h;
        h.SetDefaultDir(dir.c_str());
        ASSERT_EQ(h.Initialize("ErrorList.txt", 2), 0);
        ASSERT_NE(h.GetErrorElement(5, 2), nullptr);
        EXPECT_STREQ(h.GetErrorElement(5, 2)->GetErrorMessage(), expected);
    }
    fs::remove(file);
    ErrorHandler gone;
    gone.SetDefaultDir(dir.c_str());
    // A handler made after the file was removed must fail; a catalogue kept from earlier reads
    // does not stand in for a missing file.
    EXPECT_EQ(gone.Initialize("ErrorList.txt", 2), -2);
}

} // namespace
