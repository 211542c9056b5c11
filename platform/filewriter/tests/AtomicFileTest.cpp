/*
 * Runs AtomicFile, ScratchFolder and AtomicFileSet against real files, links, FIFOs and devices,
 * and judges them by what is left on disk. A typical test puts an old target in a fresh folder,
 * opens it for replacement, writes through the stream or the path it was given, and then commits,
 * discards or forces a failure. It then compares contents, mode bits and the number of folder
 * entries, and that number is what exposes a forgotten temporary file. Cases that could hang or
 * must die run in a forked child, which reports its outcome as an exit code.
 */
#include "platform/filewriter/AtomicFile.h"
#include "platform/filewriter/AtomicFileSet.h"
#include "base/tests/Unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own empty folder and
// FileCount starts at 0.
struct AtomicFileTest : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "atomicfile.XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so it needs the writable string and not a
        // literal; `dir` takes its own copy of the result.
        dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir); }

    // The unnamed stream is closed at the end of its statement, so the bytes are in the file
    // before the path is returned.
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        const std::string p = dir + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // A missing file reads as an empty string, just like an empty one; a test that means absence
    // has to ask fs::exists.
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts the direct entries of the folder: hidden files, links and subfolders are included,
    // but not what lies inside a subfolder.
    int FileCount() const { return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
};

TEST_F(AtomicFileTest, CommitReplacesTheTargetAndKeepsItsMode)
{
    const std::string target = Put("data.txt", "old");
    ::chmod(target.c_str(), 0640);
    platform::AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    std::fputs("new contents", file.Stream());
    EXPECT_EQ(Get(target), "old") << "nothing reaches the target before the commit";
    ASSERT_TRUE(file.Commit()) << file.GetError();
    EXPECT_EQ(Get(target), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // 0640 is neither the 0600 of a mkstemp file nor the 0644 of a plain create under umask 022,
    // so a match shows that the mode was carried over from the old file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(AtomicFileTest, DiscardOrDestructionLeavesTheTargetAsItWas)
{
    const std::string target = Put("data.txt", "old");
    {
        // The inner scope ends with neither Commit nor Discard, so the destructor alone has to
        // clean up.
        platform::AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        std::fputs("half", file.Stream());
    }
    EXPECT_EQ(Get(target), "old");
    EXPECT_EQ(FileCount(), 1);
}

// The private scratch files of a build are written in place, with no
// temporary file beside them; one never committed or failed is gone, and
// once the folder is released its files are replaced as any other again.
TEST_F(AtomicFileTest, AScratchFolderTakesItsFilesInPlace)
{
    const std::string target = dir + "/part.svf";
    {
        // The folder counts as scratch only while this object lives. Both AtomicFile objects in
        // the scope are declared after it and so are destroyed before it.
        const platform::ScratchFolder scratch(dir + "/");
        EXPECT_TRUE(platform::ScratchFolder::Holds(target));
        // Only direct children are held; a file in a subfolder is not.
        EXPECT_FALSE(platform::ScratchFolder::Holds(dir + "/sub/part.svf"));
        platform::AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        EXPECT_EQ(file.GetPath(), target);
        std::fputs("scratch", file.Stream());
        // Pushes the buffered bytes out before the count, so a temporary file would be there to be
        // seen.
        std::fflush(file.Stream());
        EXPECT_EQ(FileCount(), 1) << "no temporary file beside it";
        ASSERT_TRUE(file.Commit()) << file.GetError();
        EXPECT_EQ(Get(target), "scratch");

        platform::AtomicFile dropped;
        ASSERT_TRUE(dropped.Open(dir + "/dropped.svf"));
        std::fputs("half", dropped.Stream());
        dropped.Discard();
        EXPECT_FALSE(fs::exists(dir + "/dropped.svf"));
        // The one entry is the committed part.svf; the discarded file was written under its final
        // name and had to be deleted there.
        EXPECT_EQ(FileCount(), 1);
    }
    EXPECT_FALSE(platform::ScratchFolder::Holds(target));
    platform::AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    EXPECT_NE(file.GetPath(), target) << "a temporary file again";
    std::fputs("user", file.Stream());
    EXPECT_EQ(Get(target), "scratch");
    ASSERT_TRUE(file.Commit()) << file.GetError();
    EXPECT_EQ(Get(target), "user");
}

TEST_F(AtomicFileTest, CopyFromAppendsAFileAndRefusesAMissingOne)
{
    const std::string target = Put("data.txt", "old");
    // The length is given because the bytes begin with a NUL, at which a plain C string would end:
    // NUL, 0xFF, a space and six letters make 9.
    const std::string staged = Put("staged.bin", std::string("\0\xFF staged", 9));
    platform::AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    std::fputs("head ", file.Stream());
    ASSERT_TRUE(file.CopyFrom(staged)) << file.GetError();
    ASSERT_TRUE(file.Commit()) << file.GetError();
    // "head " is 5 bytes and the staged file 9, so 14 in all: the copy goes behind what was
    // already written to the stream.
    EXPECT_EQ(Get(target), std::string("head \0\xFF staged", 14));

    // The same object is opened again after its commit, so the second round also shows that it can
    // be reused.
    ASSERT_TRUE(file.Open(target));
    EXPECT_FALSE(file.CopyFrom(dir + "/absent"));
    EXPECT_NE(file.GetError().find("absent"), std::string::npos) << file.GetError();
    file.Discard();
    EXPECT_EQ(Get(target), std::string("head \0\xFF staged", 14));
    // An object that was never opened has nothing to append to and must refuse, even though the
    // source exists.
    EXPECT_FALSE(platform::AtomicFile().CopyFrom(staged));
}

TEST_F(AtomicFileTest, ALinkIsReplacedWhereItPoints)
{
    const std::string real = Put("real.txt", "old");
    const std::string link = dir + "/link.txt";
    fs::create_symlink(real, link);
    platform::AtomicFile file;
    ASSERT_TRUE(file.Open(link));
    std::fputs("new", file.Stream());
    ASSERT_TRUE(file.Commit());
    // Both halves matter: a rename over the link itself would also show "new" through the link,
    // but would leave real.txt old and the link gone.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(real), "new");
}

TEST_F(AtomicFileTest, AWriteThatFailsHalfWayLeavesTheTargetIntact)
{
    const std::string target = Put("data.txt", "precious");
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write fails with EFBIG instead, and that is the error the test wants.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so that an ordinary user may raise the
    // soft limit again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    platform::AtomicFile file;
    bool opened = file.Open(target);
    bool committed = true;
    if (opened) {
        const std::string block(1000, 'x');
        // 100 blocks of 1000 bytes make 100000, far beyond the limit of 4096. The results of fputs
        // are not looked at: Commit has to notice the failure by itself.
        for (int i = 0; i < 100; ++i)
            std::fputs(block.c_str(), file.Stream());
        committed = file.Commit();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler are put back before the first assertion, because a failed ASSERT
    // leaves the function at once and later tests would inherit both.
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(committed);
    EXPECT_FALSE(file.GetError().empty());
    EXPECT_EQ(Get(target), "precious");
    EXPECT_EQ(FileCount(), 1) << "the temporary file is removed";
}

TEST_F(AtomicFileTest, OpenFailsWhereOpeningTheTargetForWritingWould)
{
    platform::AtomicFile file;
    // Three ways to fail: a parent folder that does not exist, an empty path, and a path that is
    // itself a folder. The Commit after them has nothing open and must fail too.
    EXPECT_FALSE(file.Open(dir + "/none/data.txt"));
    EXPECT_FALSE(file.GetError().empty());
    EXPECT_FALSE(file.Open(""));
    EXPECT_FALSE(file.Open(dir));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(FileCount(), 0);
}

// Run as an ordinary user (dropped to from root) who owns the directory, so
// that the rename would go through: only the file's mode refuses it.
TEST_F(AtomicFileTest, AReadOnlyTargetIsNotReplaced)
{
    const std::string readOnly = Put("readonly.txt", "keep");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    ASSERT_TRUE(testsupport::GiveToCheckUser(dir));
    ASSERT_TRUE(testsupport::GiveToCheckUser(readOnly));
    const int outcome = testsupport::RunUnprivileged([&readOnly] {
        platform::AtomicFile file;
        if (file.Open(readOnly))
            return file.Commit() ? 1 : 2;
        // The text tells a refusal because of the file's mode (0) from any other failure to open
        // (3).
        return file.GetError().find("cannot be written") != std::string::npos ? 0 : 3;
    });
    EXPECT_EQ(outcome, 0) << "1: replaced, 2: opened, 3: refused for another reason";
    EXPECT_EQ(Get(readOnly), "keep");
    EXPECT_EQ(FileCount(), 1);
}

// A writer that only takes a path (a generator, an outside program) may even
// make the file anew: what is committed still replaces the file a link
// names, with the old file's mode.
TEST_F(AtomicFileTest, AWriterOfItsOwnPathReplacesTheLinkedFileWithItsMode)
{
    const std::string real = Put("real.svf", "old");
    ::chmod(real.c_str(), 0640);
    const std::string link = dir + "/chain.svf";
    fs::create_symlink(real, link);
    platform::AtomicFile file;
    ASSERT_TRUE(file.OpenForPath(link)) << file.GetError();
    // In this mode the caller gets a path and no stream.
    EXPECT_EQ(file.Stream(), nullptr);
    const std::string path = file.GetPath();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir));
    // The file made anew gets a default mode and not the one the staging file had, so the 0640
    // checked below has to be applied at the commit.
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << "new";
    EXPECT_EQ(Get(real), "old");
    ASSERT_TRUE(file.Commit()) << file.GetError();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The two entries are real.svf and the link; the staging file is gone.
    EXPECT_EQ(FileCount(), 2);

    ASSERT_TRUE(file.OpenForPath(link));
    std::ofstream(file.GetPath(), std::ios::binary) << "dropped";
    file.Discard();
    EXPECT_EQ(Get(real), "new");
    EXPECT_EQ(FileCount(), 2);
}

// In a child, so that a regression hangs nothing but the child. A writer
// by path is refused when its bytes are to go in.
TEST_F(AtomicFileTest, AFifoThatNoProgramOpensForReadingIsRefused)
{
    const std::string fifo = dir + "/dump.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The child leaves through _exit so that it does not run the fixture's TearDown, which would
    // delete the folder under the parent, or flush output buffers copied from it.
    const pid_t pid = fork();
    if (pid == 0) {
        ::alarm(60);
        // If the open waits for a reader, the alarm ends the child by a signal, and the parent
        // sees that as WIFEXITED being false.
        platform::AtomicFile file;
        if (file.Open(fifo))
            _exit(1);
        if (file.GetError().find("FIFO that no program reads") == std::string::npos)
            _exit(2);
        // Opening by path succeeds on the same FIFO, since no byte goes in yet; the refusal is due
        // at the commit below.
        if (!file.OpenForPath(fifo))
            _exit(3);
        const bool put = file.Commit();
        _exit(put ? 1 : file.GetError().find("FIFO that no program reads") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the open waited for a reader";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: refused for another reason, 3: no writer by path";
}

TEST_F(AtomicFileTest, ASignalThatEndsTheProgramRemovesTheTemporaryFile)
{
    const std::string target = Put("data.txt", "old");
    const pid_t pid = fork();
    if (pid == 0) {
        // Drops a handler or an ignored state inherited from the parent, so that the signal really
        // ends the child.
        std::signal(SIGTERM, SIG_DFL);
        platform::AtomicFile file;
        if (!file.Open(target))
            _exit(1);
        std::fputs("half", file.Stream());
        // Gets the half-written bytes to disk, so there is a file with contents to remove when the
        // signal comes.
        std::fflush(file.Stream());
        std::raise(SIGTERM);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(Get(target), "old");
    EXPECT_EQ(FileCount(), 1) << "nothing of the write is left";
}

} // namespace

// A device or FIFO given as the output (an SVF sent to /dev/null, a pipe to
// another program) is written into; renaming over it would destroy the node.
TEST_F(AtomicFileTest, AFifoIsWrittenInPlaceNotReplaced)
{
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With O_NONBLOCK the read end opens without waiting for a writer. It has to exist before
    // Open, which refuses a FIFO that nobody reads.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    platform::AtomicFile file;
    ASSERT_TRUE(file.Open(fifo)) << file.GetError();
    std::fputs("through the pipe", file.Stream());
    ASSERT_TRUE(file.Commit()) << file.GetError();
    char got[64] = {};
    // One process can write first and read later here because 16 bytes fit in the pipe's buffer; a
    // text larger than that buffer would block the commit.
    const ssize_t n = ::read(reader, got, sizeof got);
    ::close(reader);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "through the pipe");
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(FileCount(), 1);
}

// A writer by path (a generator that opens, reopens and rereads its file)
// fills a FIFO only once its file is complete, from a private folder that
// goes with the commit; the reader gets the whole file.
TEST_F(AtomicFileTest, AWriterByPathFillsAFifoWhenItCommits)
{
    const std::string fifo = dir + "/pipe.svf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    platform::AtomicFile file;
    ASSERT_TRUE(file.OpenForPath(fifo)) << file.GetError();
    ASSERT_NE(file.GetPath(), fifo);
    EXPECT_EQ(std::filesystem::path(file.GetPath()).filename(), "pipe.svf");
    const std::string stage = std::filesystem::path(file.GetPath()).parent_path().string();
    {
        // The file is written in two separate opens, which a FIFO used directly could not offer as
        // one complete file.
        std::ofstream out(file.GetPath(), std::ios::binary);
        out << "first part, ";
    }
    {
        std::ofstream out(file.GetPath(), std::ios::binary | std::ios::app);
        out << "then the rest";
    }
    char got[64] = {};
    // An empty FIFO gives 0 when no writer has it open and -1 when one has; both are below 1.
    EXPECT_LT(::read(reader, got, sizeof got), 1) << "nothing goes in before the commit";
    ASSERT_TRUE(file.Commit()) << file.GetError();
    const ssize_t n = ::read(reader, got, sizeof got);
    ::close(reader);
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "first part, then the rest");
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The folder is looked up by the path noted before the commit.
    EXPECT_FALSE(std::filesystem::exists(stage));
}

namespace {

using AtomicFileSetTest = AtomicFileTest;

// Three files of one set: b existed, a and c are new. c's place is taken by
// a folder after it was opened, so its rename fails: a and b are put back
// as they were, and nothing of the set is left.
TEST_F(AtomicFileSetTest, ARenameThatFailsPutsTheEarlierFilesBack)
{
    const std::string b = Put("b.c", "old b");
    ::chmod(b.c_str(), 0640);
    platform::AtomicFileSet set;
    for (const char* name : {"a.c", "b.c", "c.c"}) {
        std::FILE* stream = set.Open(dir + "/" + name);
        ASSERT_NE(stream, nullptr) << set.GetError();
        std::fputs("new", stream);
        // Ends the file just written while the set stays open; nothing takes its final name yet.
        ASSERT_TRUE(set.FinishLast()) << set.GetError();
    }
    // c.c is still free as a name because the set has not been committed. A file cannot be renamed
    // over a folder, so the third rename has to fail.
    fs::create_directories(dir + "/c.c/inside");
    EXPECT_FALSE(set.Commit());
    EXPECT_NE(set.GetError().find("c.c"), std::string::npos) << set.GetError();
    // The index counts from 0 in the order of opening: a.c is 0, b.c is 1, c.c is 2.
    EXPECT_EQ(set.GetFailedIndex(), 2u);
    EXPECT_FALSE(fs::exists(dir + "/a.c"));
    EXPECT_EQ(Get(b), "old b");
    struct stat st {};
    ASSERT_EQ(::stat(b.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FileCount(), 2) << "b.c and the folder; no private folder";
}

// A device in the set is written in place: no private folder is made
// beside it, in /dev.
TEST_F(AtomicFileSetTest, ADeviceIsWrittenInPlaceWithoutAFolderBesideIt)
{
    // Counts the entries of /dev whose name starts with the prefix. Folders may already be there
    // from elsewhere, so the test compares the count before and after.
    const auto folders = [] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator("/dev"))
            n += entry.path().filename().string().rfind(".tarkon-outputs", 0) == 0;
        return n;
    };
    const int before = folders();
    platform::AtomicFileSet set;
    std::FILE* device = set.Open("/dev/null");
    ASSERT_NE(device, nullptr) << set.GetError();
    std::fputs("gone", device);
    std::FILE* file = set.Open(dir + "/a.c");
    ASSERT_NE(file, nullptr) << set.GetError();
    std::fputs("a", file);
    // Checked while the set is still open, because a private folder would be gone again after the
    // commit.
    EXPECT_EQ(folders(), before);
    ASSERT_TRUE(set.Commit()) << set.GetError();
    EXPECT_EQ(Get(dir + "/a.c"), "a");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(AtomicFileSetTest, CommitPutsEveryFileInPlace)
{
    Put("b.c", "old b");
    platform::AtomicFileSet set;
    for (const char* name : {"a.c", "b.c"}) {
        std::FILE* stream = set.Open(dir + "/" + name);
        ASSERT_NE(stream, nullptr) << set.GetError();
        // Each file holds its own name, so two files put in each other's place would show.
        std::fputs(name, stream);
    }
    EXPECT_EQ(Get(dir + "/b.c"), "old b") << "nothing in place before the commit";
    // FinishLast is not called in this test: Commit has to work without it.
    ASSERT_TRUE(set.Commit()) << set.GetError();
    EXPECT_EQ(Get(dir + "/a.c"), "a.c");
    EXPECT_EQ(Get(dir + "/b.c"), "b.c");
    EXPECT_EQ(FileCount(), 2);
}

} // namespace
