/*
 * Checks the file class against real files in a temporary directory that each test gets for
 * itself. A test usually prepares a file with the fixture's plain stream helpers, works on it
 * through the class, and then compares return codes, error texts and the bytes on disk. Failures
 * of the class's own are negative codes, while a failed open gives the system's errno value. What
 * is written has to be closed before it is read back, as the stream may still hold it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "base/BCString.h"
#include "base/BFile.h"
#include "base/tests/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

class BFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time in different
        // processes out of each other's files.
        dir = fs::temp_directory_path() / ("bkit_bfile_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a run that ended early may have left a directory of this
        // name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // A test may have taken the write permission away, and without it the entries could not be
        // removed.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    void Put(const char* name, const std::string& text) const
    {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the test opens it.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string Get(const char* name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes through a fresh object and returns the result and the file's text.
    template <typename F>
    std::pair<int, std::string> Written(F write)
    {
        // Mode "w" empties the file, so each call starts afresh although all use one name.
        BFile f(Path("w.txt").c_str(), "w");
        int rc = write(f);
        // Closing comes before reading back; until then the text can still sit in the stream's
        // buffer.
        f.Close();
        return {rc, Get("w.txt")};
    }

    fs::path dir;
};

// Gives access to the protected error code and supplies a text for one code of its own. The null
// for every other code leaves the text to the base class.
class ProbeFile : public BFile {
public:
    using BFile::BFile;
    void Fail() { SetErrorCode(-101); }

protected:
    const char* OnGetErrorMessage(int code) const override { return code == -101 ? "Probe failed." : nullptr; }
};

} // namespace

TEST_F(BFileTest, NullNameLeavesTheObjectClosed)
{
    BFile f(nullptr, "r");
    EXPECT_FALSE(f.IsOpen());
    // The name is refused before the system is asked, so the code is the class's own and not an
    // errno value.
    EXPECT_EQ(f.GetErrorCode(), -7);
    EXPECT_STREQ(f.GetErrorMessage(), "Invalid Filename.");
    EXPECT_EQ(f.GetFilename(), nullptr);
    BFile g;
    EXPECT_EQ(g.Open(nullptr, "r", true), -7);
}

TEST_F(BFileTest, MissingFileGivesTheSystemErrorAndKeepsTheName)
{
    const std::string missing = Path("missing.txt");
    BFile f(missing.c_str(), "r");
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetErrorCode(), ENOENT);
    EXPECT_STREQ(f.GetErrorMessage(), std::strerror(ENOENT));
    // The name stays after a failed open, for use in a message, until Close drops it. Close on a
    // file that did not open is no error.
    EXPECT_STREQ(f.GetFilename(), missing.c_str());
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(f.GetFilename(), nullptr);
}

TEST_F(BFileTest, OpeningWhileOpenNeedsPermissionToClose)
{
    BFile f(Path("one.txt").c_str(), "w");
    ASSERT_EQ(f.GetErrorCode(), 0);
    // With false as last argument an open file is not given up: the call fails, and one.txt stays
    // open and writable, as the '1' written next shows.
    EXPECT_EQ(f.Open(Path("two.txt").c_str(), "w", false), -1);
    EXPECT_STREQ(f.GetErrorMessage(), "BFile conflict : Unable to open file.");
    EXPECT_TRUE(f.IsWrite());   // the open file keeps working
    EXPECT_EQ(f.WriteChar('1'), 0);
    // With true the first file is closed and the second opened on the same object, so each ends up
    // with its own character.
    EXPECT_EQ(f.Open(Path("two.txt").c_str(), "w", true), 0);
    EXPECT_STREQ(f.GetFilename(), Path("two.txt").c_str());
    EXPECT_EQ(f.WriteChar('2'), 0);
    f.Close();
    EXPECT_EQ(Get("one.txt"), "1");
    EXPECT_EQ(Get("two.txt"), "2");
}

TEST_F(BFileTest, ModeLettersSetTheFlags)
{
    Put("m.txt", "x");
    struct Case { const char* mode; bool read, write, binary, append; };
    // Appending counts as writing too, a plus adds the other direction, and a t sets no flag.
    const Case cases[] = {
        {"at", false, true, false, true},
        {"wb", false, true, true, false},
        {"r+", true, true, false, false},
        {"rt", true, false, false, false},
    };
    for (const Case& c : cases) {
        BFile f;
        ASSERT_EQ(f.Open(Path("m.txt").c_str(), c.mode, true), 0) << c.mode;
        EXPECT_TRUE(f.IsOpen());
        EXPECT_EQ(f.IsRead(), c.read) << c.mode;
        EXPECT_EQ(f.IsWrite(), c.write) << c.mode;
        EXPECT_EQ(f.IsBinary(), c.binary) << c.mode;
        EXPECT_EQ(f.IsAppend(), c.append) << c.mode;
    }
}

TEST_F(BFileTest, TransfersCheckTheDirectionAndTheStream)
{
    Put("r.txt", "data");
    BFile reader(Path("r.txt").c_str(), "r");
    // The direction is checked against the mode the file was opened with, and the file on disk
    // stays unchanged.
    EXPECT_EQ(reader.WriteChar('x'), -5);
    EXPECT_STREQ(reader.GetErrorMessage(), "File not writable.");
    reader.Close();
    EXPECT_EQ(Get("r.txt"), "data");

    BFile writer(Path("w.txt").c_str(), "w");
    unsigned char buf[4];
    EXPECT_EQ(writer.Read(4, buf), -4);
    char c = 0;
    EXPECT_EQ(writer.ReadChar(c), -4);

    BFile closed;
    // A closed file gives -3 for either direction, not the code for a wrong direction.
    EXPECT_EQ(closed.WriteChar('x'), -3);
    EXPECT_EQ(closed.ReadChar(c), -3);
    EXPECT_EQ(closed.Rewind(), -3);
    EXPECT_STREQ(closed.GetErrorMessage(), "File not opened.");
}

TEST_F(BFileTest, WriteLineFormats)
{
    struct Case { const char* name; int rc; std::string text; };
    auto run = [&](auto write) { return Written(write); };
    // Entries match the expected ones below by position. A braced list is evaluated from left to
    // right, which matters here as all calls write the same file in turn.
    const std::pair<int, std::string> results[] = {
        run([](BFile& f) { return f.WriteLine("02"); }),
        run([](BFile& f) { return f.WriteLine("%02X", 10); }),
        run([](BFile& f) { return f.WriteLine("n=%d, t=%s\n", 5, "ok"); }),
        run([](BFile& f) { return f.WriteLine("%.3f|%e|%x|%ld", 1.5, 0.25, 255, 1L << 40); }),
        run([](BFile& f) { return f.WriteLine("100%"); }),
        run([](BFile& f) { return f.WriteLine("a%%d", 1); }),
        run([](BFile& f) { return f.WriteLine("x=%d %u items", 1, 2); }),
        run([](BFile& f) { return f.WriteLine("%ls", L"w"); }),
    };
    // A text without a percent sign goes out as it stands. An unsupported format gives -2, but
    // what came before it may be written already: in the %u case "x=1" is in the file, while the
    // blank ahead of %u is not.
    const Case expected[] = {
        {"plain", 0, "02"},
        {"hex", 0, "0A"},
        {"mixed", 0, "n=5, t=ok\n"},
        {"numbers", 0, "1.500|2.500000e-01|ff|1099511627776"},
        {"no conversion letter", -2, ""},
        {"no escape", -2, ""},
        {"%u", -2, "x=1"},
        {"wide text", -2, ""},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(results[i].first, expected[i].rc) << expected[i].name;
        EXPECT_EQ(results[i].second, expected[i].text) << expected[i].name;
    }
    BFile f(Path("w.txt").c_str(), "w");
    f.WriteLine("100%");
    EXPECT_STREQ(f.GetErrorMessage(), "Unsupported print format.");
}

TEST_F(BFileTest, WriteOfAStringChecksTheCount)
{
    auto [rc, text] = Written([](BFile& f) {
        BCString hello("hello");
        int a = f.Write(3, hello);
        // The string has 5 characters, so a count of 6 is refused outright, not cut to fit; the
        // same code answers a negative count. The raw pointer two lines on carries no length to
        // check against.
        int b = f.Write(6, hello);
        int c = f.Write(-1, hello);
        int d = f.Write(2, reinterpret_cast<const unsigned char*>("!?"));
        return (a == 0 && b == -8 && c == -8 && d == 0) ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    // The refused writes have left nothing between the two accepted ones.
    EXPECT_EQ(text, "hel!?");
}

TEST_F(BFileTest, ReadLineReturnsLinesThenEndOfFile)
{
    Put("lines.txt", "a\nb\n");
    BFile f(Path("lines.txt").c_str(), "r");
    BCString line;
    EXPECT_EQ(f.ReadLine(line), 0);
    EXPECT_STREQ(line.c_str(), "a\n");
    EXPECT_EQ(f.ReadLine(line), 0);
    EXPECT_STREQ(line.c_str(), "b\n");
    // The final newline ends line b and starts no empty third line. At the end the caller's string
    // keeps the last line, so a loop must go by the return code and not by the text.
    EXPECT_EQ(f.ReadLine(line), -6);
    EXPECT_STREQ(line.c_str(), "b\n");
    EXPECT_STREQ(f.GetErrorMessage(), "End Of File Reached.");
    // After the end, another file opens cleanly.
    Put("other.txt", "z");
    EXPECT_EQ(f.Open(Path("other.txt").c_str(), "r", true), 0);
    EXPECT_EQ(f.GetErrorCode(), 0);
}

TEST_F(BFileTest, LongLinesAndLineEndsComeWhole)
{
    const std::string longLine(10000, 'x');
    Put("long.txt", longLine + "\r\nend");
    BFile f(Path("long.txt").c_str(), "r");
    BCString line;
    ASSERT_EQ(f.ReadLine(line), 0);
    // 10000 characters with the carriage return and the newline, both kept. The line is far longer
    // than a usual read buffer and must still come in one call.
    EXPECT_EQ(line.GetLength(), 10002);
    EXPECT_EQ(std::string(line.c_str()), longLine + "\r\n");
    // A last line without a newline is a line like any other; the end is reported by the call
    // after it.
    ASSERT_EQ(f.ReadLine(line), 0);
    EXPECT_STREQ(line.c_str(), "end");
    EXPECT_EQ(f.ReadLine(line), -6);
}

TEST_F(BFileTest, ReadLineIntoABufferFollowsFgets)
{
    Put("buf.txt", "abcdef\n");
    BFile f(Path("buf.txt").c_str(), "r");
    char buf[8] = "-------";
    // A size of 3 leaves room for two characters and the NUL. The next call goes on in the same
    // line, so a piece without a newline is not a whole line.
    EXPECT_EQ(f.ReadLine(3, buf), 0);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(f.ReadLine(8, buf), 0);
    EXPECT_STREQ(buf, "cdef\n");
    std::strcpy(buf, "kept");
    EXPECT_EQ(f.ReadLine(8, buf), -6);
    EXPECT_STREQ(buf, "kept");
    EXPECT_EQ(f.ReadLine(0, buf), -6);   // the end was reached before the count is looked at
    BFile g(Path("buf.txt").c_str(), "r");
    // On a file not yet at its end, the size and the pointer are checked and refused with -8.
    EXPECT_EQ(g.ReadLine(0, buf), -8);
    EXPECT_EQ(g.ReadLine(8, nullptr), -8);
}

TEST_F(BFileTest, ReadCharAndReadAndRewind)
{
    // 0xff as a signed char is -1, the usual value of EOF, so the second byte shows that data is
    // not mistaken for the end.
    Put("c.bin", std::string("\x01\xff", 2));
    BFile f(Path("c.bin").c_str(), "rb");
    char c = 0;
    EXPECT_EQ(f.ReadChar(c), 0);
    EXPECT_EQ(c, '\x01');
    EXPECT_EQ(f.ReadChar(c), 0);
    EXPECT_EQ(c, '\xff');
    c = 'k';
    // The end is -1 here, not the -6 of ReadLine. It sets no error code and leaves the caller's
    // character alone.
    EXPECT_EQ(f.ReadChar(c), -1);
    EXPECT_EQ(c, 'k');
    EXPECT_EQ(f.ReadChar(c), -1);
    EXPECT_EQ(f.GetErrorCode(), 0);
    // The end was reached before, so going back must also lift that state, or the read of both
    // bytes would fail.
    EXPECT_EQ(f.Rewind(), 0);
    unsigned char buf[2] = {0, 0};
    EXPECT_EQ(f.Read(2, buf), 0);
    EXPECT_EQ(buf[0], 0x01);
    EXPECT_EQ(buf[1], 0xff);
    EXPECT_EQ(f.Read(-1, buf), -8);
}

TEST_F(BFileTest, DerivedClassesGiveTextsForTheirOwnCodes)
{
    ProbeFile f;
    f.Fail();
    EXPECT_STREQ(f.GetErrorMessage(), "Probe failed.");
    BFile plain;
    EXPECT_STREQ(plain.GetErrorMessage(), "No Error!");
}

TEST_F(BFileTest, DirectoryProbeNeverTouchesExistingFiles)
{
    // Files that an older probe name would have overwritten and removed.
    Put("40.88.26.60.71", "keep me");
    // A probe that used its name pattern literally, without filling in the X's, would hit this
    // file.
    Put(".probe-XXXXXX", "me too");
    EXPECT_TRUE(BFile::IsDirectoryWritable(dir.string().c_str()));
    EXPECT_TRUE(BFile::IsDirectoryWritable((dir.string() + "/").c_str()));
    EXPECT_EQ(Get("40.88.26.60.71"), "keep me");
    EXPECT_EQ(Get(".probe-XXXXXX"), "me too");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    // Just the two files put there are left, so the probes have removed whatever they made.
    EXPECT_EQ(entries, 2);
    EXPECT_FALSE(BFile::IsDirectoryWritable(Path("no-such-dir").c_str()));
    EXPECT_FALSE(BFile::IsDirectoryWritable(Path("40.88.26.60.71").c_str()));   // a file, not a directory
    EXPECT_FALSE(BFile::IsDirectoryWritable(nullptr));
}

// Run as an ordinary user (dropped to from root), whom permissions stop.
TEST_F(BFileTest, ReadOnlyDirectoryIsNotWritable)
{
    // Root is not held back by directory permissions, so the check has to run as another user, who
    // must own the directory first.
    ASSERT_TRUE(testsupport::GiveToCheckUser(dir.string()));
    const std::string path = dir.string();
    auto writable = [&path] { return BFile::IsDirectoryWritable(path.c_str()) ? 1 : 0; };
    // Shows that the user can write at the start; without it the 0 expected below could come from
    // some other obstacle.
    ASSERT_EQ(testsupport::RunUnprivileged(writable), 1) << "the owner may write while the mode lets them";
    // Replaces the whole mode, leaving the owner to list and enter the directory but not to create
    // files in it.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(testsupport::RunUnprivileged(writable), 0);
    fs::permissions(dir, fs::perms::owner_all);
    // Neither the probe that succeeded nor the refused one has left a file behind.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(BFileTest, ExistsIsTrueForReadableFilesOnly)
{
    Put("here.txt", "x");
    EXPECT_TRUE(BFile::exists(Path("here.txt").c_str()));
    EXPECT_FALSE(BFile::exists(Path("gone.txt").c_str()));
    // A directory is there on disk but does not count as an existing file.
    EXPECT_FALSE(BFile::exists(dir.string().c_str()));
    EXPECT_FALSE(BFile::exists(nullptr));
}
