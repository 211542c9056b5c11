/*
 * Runs sim::WriteStateFile against real file system objects in a temporary folder: a file behind a
 * symbolic link, a FIFO, a character device, and paths that cannot be written. Each test sets up
 * its target, writes the same `state` text and checks the result. Listing the folder afterwards
 * shows whether a stray name stayed beside the target. The fixture makes a new folder for each
 * test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

class StateDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs a writable string; a fatal failure here
        // skips the test body.
        std::string pattern = (fs::temp_directory_path() / "simdump.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // directory_iterator promises no order, so the names are sorted before they are compared
        // with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    const std::string state = "{\"devices\":[{\"name\":\"U1\"}]}\n";
};

TEST_F(StateDump, AFileIsReplacedKeepingItsModeAndItsLink)
{
    const std::string file = Path("state.json");
    // The old text is longer than `state`, so an overwrite without truncation would leave a tail
    // that Read shows.
    std::ofstream(file) << "old state, longer than the new one: " << std::string(200, 'x');
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    fs::create_symlink("state.json", Path("link.json"));
    std::string error;
    ASSERT_TRUE(sim::WriteStateFile(Path("link.json"), state, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(Path("link.json")));
    EXPECT_EQ(Read(file), state);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No temporary name is left, so two runs never meet on one.
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.json", "state.json"}));
}

TEST_F(StateDump, AFifoIsWrittenInPlaceForItsReader)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO to read blocks until a writer opens it, so the reader needs its own thread.
    // It ends when the writer closes, and `received` is read only after the join.
    std::thread reader([&] { received = Read(fifo); });
    std::string error;
    const bool ok = sim::WriteStateFile(fifo, state, &error);
    reader.join();
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(received, state);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Names(), std::vector<std::string>{"fifo"});
}

TEST_F(StateDump, ADeviceNodeStaysADevice)
{
    // A node like /dev/null; only a privileged run may make one.
    const std::string node = Path("null");
    if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod is not allowed here: " << std::strerror(errno);
    std::string error;
    EXPECT_TRUE(sim::WriteStateFile(node, state, &error)) << error;
    // Renaming a temporary file over the node would leave a regular file here.
    EXPECT_TRUE(fs::is_character_file(node));
    EXPECT_EQ(Names(), std::vector<std::string>{"null"});
}

TEST_F(StateDump, AnUnwritablePlaceIsReported)
{
    std::string error;
    EXPECT_FALSE(sim::WriteStateFile(Path("absent/state.json"), state, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(sim::WriteStateFile(dir.string(), state, &error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
}

} // namespace
