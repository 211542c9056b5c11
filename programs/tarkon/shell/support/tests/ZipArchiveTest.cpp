/*
 * Writes ZIP archives to a file, a pipe, a memory buffer and an already positioned descriptor,
 * then reads them back with independent readers: unzip, Python's zipfile and minizip. Folder
 * supplies a scratch directory, Sources fills it with known files, AddAll packs them and
 * CheckWithEveryReader compares the result with Expected. Other tests pin the result codes,
 * including which errors block later additions. The last two cover packing a support report and
 * handing a mail to the desktop's mail launcher. The tests need unzip and python3 on the PATH.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "programs/tarkon/shell/support/SupportReport.h"
#include "programs/tarkon/shell/support/ZipArchive.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory that lives as long as the object. The destructor deletes the whole tree, so
// pass it by reference: a copy would delete the directory a second time, while the original is
// still in use.
struct Folder {
    Folder()
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char t[] = "/tmp/tarkon_zip_XXXXXX";
        path = mkdtemp(t);
    }
    ~Folder() { fs::remove_all(path); }
    std::string File(const std::string& n) const { return path + "/" + n; }
    std::string path;
};

// The temporary stream is closed at the end of the statement, so the file is complete when this
// returns. An existing file is truncated but keeps its permissions.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
// A file that cannot be opened reads as an empty string. On a FIFO this blocks until a writer
// opens it and returns when the last writer has closed it.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The command's exit status and its output.
int RunCommand(const std::string& command, std::string* output = nullptr)
{
    // The process id keeps test processes that run at the same time from overwriting each other's
    // output.
    const std::string out = "/tmp/tarkon_zip_out_" + std::to_string(getpid());
    const int status = std::system((command + " >" + out + " 2>&1").c_str());
    if (output)
        *output = ReadFile(out);
    std::remove(out.c_str());
    // A command ended by a signal has no exit status and gives -1, which no caller can mistake for
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What minizip reads back: name -> contents.
std::map<std::string, std::string> MinizipContents(const std::string& archive)
{
    std::map<std::string, std::string> files;
    unzFile z = unzOpen(archive.c_str());
    if (!z)
        return files;
    // Any return other than UNZ_OK, including the normal end of the list, stops the loop. An
    // archive that is damaged midway therefore yields a short map, and the comparison with the
    // expected contents fails.
    for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
        char name[300];
        unz_file_info info;
        unzGetCurrentFileInfo(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        std::string data(info.uncompressed_size, '\0');
        if (unzOpenCurrentFile(z) != UNZ_OK)
            break;
        const int n = unzReadCurrentFile(z, data.data(), static_cast<unsigned>(data.size()));
        // minizip reports a CRC mismatch from the close call, and only after the entry was read to
        // its end. So the close must follow the full read, and its result counts as much as the
        // length.
        if (unzCloseCurrentFile(z) != UNZ_OK || n != static_cast<int>(data.size()))
            files[name] = "<crc or size wrong>";
        else
            files[name] = data;
    }
    unzClose(z);
    return files;
}

// Python's zipfile: each entry as name|method|flags|dos date and time|UT
// modification seconds, and the whole test.
const char* kPythonListing = R"(
import sys, zipfile, struct
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    ut = ''
    if i.extra[:2] == b'UT':
        ut = str(struct.unpack('<I', i.extra[5:9])[0])
    print('%s|%d|%d|%04d-%02d-%02d %02d:%02d:%02d|%s|%08x' % ((i.filename, i.compress_type, i.flag_bits) + i.date_time + (ut, i.external_attr)))
)";

// The script exits with an error when its assertion or the parsing fails, and the output then
// comes back behind "failed: ". The callers print this text on a mismatch, so Python's own message
// shows up in the test log.
std::string PythonListing(const std::string& archive)
{
    const std::string script = "/tmp/tarkon_zip_list_" + std::to_string(getpid()) + ".py";
    WriteFile(script, kPythonListing);
    std::string out;
    const int rc = RunCommand("python3 " + script + " " + archive, &out);
    std::remove(script.c_str());
    return rc == 0 ? out : "failed: " + out;
}

// A small tree of sources: text, an archive name that is stored, an empty
// file, and a sub folder's file named with backslashes.
struct Sources {
    explicit Sources(const Folder& f)
    {
        std::string big;
        // About 109 kB of text (5000 lines of 18 fixed characters plus the digits), repetitive
        // enough to deflate well and too large to pass through a small buffer in one piece.
        for (int i = 0; i < 5000; ++i)
            big += "line " + std::to_string(i) + " of the log\r\n";
        // The upper case in report.ZIP is deliberate input: the entry must still be stored, so the
        // extension has to be matched without regard to case.
        contents = {{"Tarkon.log", big}, {"report.ZIP", "PK not really"}, {"empty.txt", ""}, {"chain.xcf", "<xcf/>"}};
        for (const auto& [name, text] : contents)
            WriteFile(f.File(name), text);
        // A known modification time: 2024-03-05 14:30:20 universal time.
        mtime = 1709649020;
        // Set after the files are written, since writing would reset the time. The seconds are
        // even because DOS times count in steps of two; an odd second would not come back as it
        // was.
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, f.File("chain.xcf").c_str(), times, 0);
    }
    std::map<std::string, std::string> contents;
    std::time_t mtime;
};

// The asserts return from this helper only, not from the calling test. A failed addition is then
// also seen by the caller's comparison of the contents.
void AddAll(ZipArchiveHandle* z, const Folder& f, const Sources& s)
{
    for (const auto& [name, text] : s.contents) {
        // The entry goes in with a backslash and Expected() looks for it with a slash, so this
        // checks that the writer converts the separator.
        const std::string entry = name == "chain.xcf" ? "project\\chain.xcf" : name;
        ASSERT_EQ(ZipArchiveAdd(z, entry.c_str(), f.File(name).c_str(), 0, eZipFileName), 0u) << name;
    }
    ASSERT_EQ(ZipArchiveAdd(z, "logs", nullptr, 0, eZipFolder), 0u);
    const std::string memory = "from memory";
    ASSERT_EQ(ZipArchiveAdd(z, "memory.txt", memory.data(), memory.size(), eZipMemory), 0u);
}

// The contents as a reader should see them, keyed by entry name. The folder added as "logs"
// appears as "logs/" with no data, the way ZIP marks a directory.
std::map<std::string, std::string> Expected(const Sources& s)
{
    std::map<std::string, std::string> e;
    for (const auto& [name, text] : s.contents)
        e[name == "chain.xcf" ? "project/chain.xcf" : name] = text;
    e["logs/"] = "";
    e["memory.txt"] = "from memory";
    return e;
}

// descriptors tells whether the archive was written to an output that cannot seek back. Sizes and
// CRC then follow each entry's data, which the ZIP format marks with flag 8, and the expected
// flags column changes with it.
void CheckWithEveryReader(const std::string& archive, const Sources& s, bool descriptors)
{
    std::string out;
    EXPECT_EQ(RunCommand("unzip -t " + archive, &out), 0) << out;
    EXPECT_EQ(RunCommand("python3 -m zipfile -t " + archive, &out), 0) << out;
    EXPECT_EQ(MinizipContents(archive), Expected(s));

    const std::string listing = PythonListing(archive);
    char dos[32];
    std::tm local{};
    // Converted with the time zone in force in this process, so the expected text holds whichever
    // zone is set. With the three-hour offset of the first test, 14:30:20 universal becomes
    // 17:30:20 here, while the UT column keeps the plain seconds.
    localtime_r(&s.mtime, &local);
    std::strftime(dos, sizeof dos, "%Y-%m-%d %H:%M:%S", &local);
    // Stored: folders and archive names; deflated: the rest (flag 2, level 8).
    const std::string chainLine = std::string("project/chain.xcf|8|") + (descriptors ? "8" : "2") + "|" + dos + "|" +
                                  std::to_string(s.mtime) + "|";
    // Searches for pieces of lines and not the whole listing, so the order of the entries does not
    // matter.
    EXPECT_NE(listing.find(chainLine), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::string("report.ZIP|0|") + (descriptors ? "8" : "0") + "|"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("logs/|0|"), std::string::npos) << listing;
    EXPECT_NE(listing.find("|41c00010\n"), std::string::npos) << listing;
}

TEST(ZipArchive, AFileArchiveIsReadIntactByUnzipPythonAndMinizip)
{
    // Three hours east of universal time: DOS times are local, "UT" universal.
    setenv("TZ", "TST-3", 1);
    // localtime_r need not look at TZ by itself, so the change has to be announced. In the POSIX
    // notation the number counts westward, hence the minus for a zone in the east.
    tzset();
    Folder f;
    const Sources s(f);
    const std::string archive = f.File("support.zip");
    ZipArchiveHandle* z = ZipArchiveCreate(archive.c_str(), 0, eZipFileName);
    ASSERT_NE(z, nullptr);
    AddAll(z, f, s);
    // The archive is complete only after the close, so it must succeed before a reader opens the
    // file.
    ASSERT_EQ(ZipArchiveClose(z), 0u);
    CheckWithEveryReader(archive, s, false);
}

TEST(ZipArchive, AnArchiveThroughAPipeCarriesDataDescriptors)
{
    Folder f;
    const Sources s(f);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string bytes;
    // Reads while the archive is being written. A pipe holds only a limited amount, and without a
    // concurrent reader the writer could block forever once it is full.
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
    });
    ZipArchiveHandle* z = ZipArchiveCreate(&fds[1], 0, eZipHandle);
    ASSERT_NE(z, nullptr);
    // The reader sees the end of the data only when every write end is closed: this one here and
    // the writer's duplicate. Keeping this one open would leave the join below waiting forever.
    close(fds[1]); // the writer keeps its own duplicate
    AddAll(z, f, s);
    // A stored stream of unknown size cannot be described in advance.
    int inner[2];
    ASSERT_EQ(pipe(inner), 0);
    // Three bytes fit into the pipe without a reader. Closing the write end afterwards is what
    // lets the archive writer see the end of the stream.
    ASSERT_EQ(write(inner[1], "abc", 3), 3);
    close(inner[1]);
    // This refusal must not spoil the archive, unlike the write and memory errors tested below:
    // the next addition and the close still succeed, and the readers expect no stream.gz entry.
    EXPECT_EQ(ZipArchiveAdd(z, "stream.gz", &inner[0], 0, eZipHandle), kZipChangeMind);
    close(inner[0]);
    // An empty one can: its size is known once the stream has ended.
    ASSERT_EQ(pipe(inner), 0);
    close(inner[1]);
    EXPECT_EQ(ZipArchiveAdd(z, "empty.gz", &inner[0], 0, eZipHandle), 0u);
    close(inner[0]);
    ASSERT_EQ(ZipArchiveClose(z), 0u);
    // Joined after the close, which ends the reader's loop, and before bytes is used, since the
    // thread appends to it until then.
    reader.join();
    close(fds[0]);
    const std::string archive = f.File("piped.zip");
    WriteFile(archive, bytes);
    Sources withEmpty = s;
    withEmpty.contents["empty.gz"] = "";
    CheckWithEveryReader(archive, withEmpty, true);
}

TEST(ZipArchive, MemoryOutputKeepsItsLastByteAndRefusesPastAnError)
{
    // An empty archive is the end record alone.
    std::vector<unsigned char> buffer(23);
    // The end record of an archive without entries or comment is 22 bytes long, so this buffer of
    // 23 has a single byte to spare.
    ZipArchiveHandle* z = ZipArchiveCreate(buffer.data(), buffer.size(), eZipMemory);
    ASSERT_NE(z, nullptr);
    void* bytes = nullptr;
    std::size_t length = 0;
    // Asking for the memory finishes the archive. Additions are refused from then on, but the
    // handle still has to be closed.
    EXPECT_EQ(ZipArchiveGetMemory(z, &bytes, &length), 0u);
    EXPECT_EQ(length, 22u);
    EXPECT_EQ(std::memcmp(bytes, "PK\x05\x06", 4), 0);
    EXPECT_EQ(ZipArchiveAdd(z, "late.txt", "x", 1, eZipMemory), kZipEnded);
    char text[80];
    // Reads the text of the most recent result, so no other call on an archive may come between
    // the refused addition and this one.
    ZipArchiveResultText(kZipLastResult, text, sizeof text);
    EXPECT_STREQ(text, "Caller: additions to the zip have already been ended");
    EXPECT_EQ(ZipArchiveClose(z), 0u);

    // A writer's own mapping that runs over: the add fails, later ones too.
    z = ZipArchiveCreate(nullptr, 100, eZipMemory);
    ASSERT_NE(z, nullptr);
    // The .gz name matters: such an entry is stored, so its 200 bytes cannot fit into the 100
    // requested. Under a name that is deflated, 200 equal letters would shrink far below the limit
    // and the test would prove nothing.
    const std::string data(200, 'a');
    EXPECT_EQ(ZipArchiveAdd(z, "a.gz", data.data(), data.size(), eZipMemory), kZipMemoryFull);
    EXPECT_EQ(ZipArchiveAdd(z, "b.txt", "b", 1, eZipMemory), kZipPreviousError);
    ZipArchiveClose(z);
}

TEST(ZipArchive, AShortWriteToAFileIsAnError)
{
    // /dev/full takes nothing: every write fails, and the writer says so.
    ZipArchiveHandle* z = ZipArchiveCreate("/dev/full", 0, eZipFileName);
    ASSERT_NE(z, nullptr);
    const std::string data(100000, 'x');
    // The device opens normally and fails only on writing, so the error has to come from the
    // addition itself and not wait for the close. From then on the archive refuses everything.
    EXPECT_EQ(ZipArchiveAdd(z, "big.txt", data.data(), data.size(), eZipMemory), kZipWrite);
    EXPECT_EQ(ZipArchiveAdd(z, "more.txt", "y", 1, eZipMemory), kZipPreviousError);
    ZipArchiveClose(z);
}

TEST(ZipArchive, AHandlePositionedPastItsStartOffsetsEveryRecord)
{
    Folder f;
    const std::string archive = f.File("offset.zip");
    const std::string prefix(100, '#');
    const int fd = open(archive.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(write(fd, prefix.data(), prefix.size()), 100);
    // The descriptor stands at 100 after the prefix, and the archive must begin there without
    // overwriting it: the first local header has offset 100, not 0.
    ZipArchiveHandle* z = ZipArchiveCreate(&fd, 0, eZipHandle);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(ZipArchiveAdd(z, "a.txt", "hello", 5, eZipMemory), 0u);
    ASSERT_EQ(ZipArchiveClose(z), 0u);
    close(fd);
    // Offsets count from the file's start, so readers need no adjustment.
    std::string out;
    EXPECT_EQ(RunCommand("unzip -t " + archive, &out), 0) << out;
    // unzip mentions extra bytes when the recorded offsets do not match the real positions, even
    // if it can still extract the entries.
    EXPECT_EQ(out.find("extra bytes"), std::string::npos) << out;
    EXPECT_EQ(MinizipContents(archive), (std::map<std::string, std::string>{{"a.txt", "hello"}}));
}

TEST(ZipArchive, BadArgumentsAndTextsHaveTheirCodes)
{
    EXPECT_EQ(ZipArchiveAdd(nullptr, "a", "x", 1, eZipMemory), kZipArguments);
    EXPECT_EQ(ZipArchiveCreate(nullptr, 0, eZipFolder), nullptr);
    EXPECT_EQ(ZipArchiveCreate("/no/such/dir/a.zip", 0, eZipFileName), nullptr);
    char t[8];
    // Must directly follow the failed create, whose result it reads. The capacity of 5 leaves room
    // for four characters and the terminator, "Coul", while the return value is the full length of
    // 25. So a caller can measure first with a null buffer and size 0, as the next check does.
    EXPECT_EQ(ZipArchiveResultText(kZipLastResult, t, 5), std::strlen("Couldn't create/open file"));
    EXPECT_STREQ(t, "Coul");
    EXPECT_EQ(ZipArchiveResultText(0x12345, nullptr, 0), std::strlen("unknown zip result code"));

    ZipArchiveHandle* z = ZipArchiveCreate(nullptr, 4096, eZipMemory);
    EXPECT_EQ(ZipArchiveAdd(z, "", "x", 1, eZipMemory), kZipArguments);
    EXPECT_EQ(ZipArchiveAdd(z, "a", nullptr, 1, eZipMemory), kZipArguments);
    // Empty data from memory is an argument error, although an empty file or an ended empty stream
    // is accepted as an entry.
    EXPECT_EQ(ZipArchiveAdd(z, "a", "x", 0, eZipMemory), kZipArguments);
    EXPECT_EQ(ZipArchiveAdd(z, "missing", "/no/such/file", 0, eZipFileName), kZipOpen);
    EXPECT_EQ(ZipArchiveAdd(z, std::string(300, 'n').c_str(), "x", 1, eZipMemory), kZipArguments);
    void* b = nullptr;
    std::size_t n = 0;
    // After five refused additions the result is still the bare 22-byte end record: bad arguments
    // and a missing source file leave nothing behind and do not block the archive.
    EXPECT_EQ(ZipArchiveGetMemory(z, &b, &n), 0u);
    EXPECT_EQ(n, 22u);
    ZipArchiveClose(z);
}

TEST(SupportReport, SaveAsPacksTheReportFilesForEveryReaderAndToAPipe)
{
    Folder f;
    const Sources s(f);
    std::vector<std::string> files;
    for (const auto& [name, text] : s.contents)
        files.push_back(f.File(name));
    // Never created. The report must still be packed, with this path returned in the list of
    // missing files and not as a failure.
    files.push_back(f.File("gone.log"));
    const std::string archive = f.File("report.zip");
    // Something already at the target must be replaced completely; leftovers would upset the
    // readers below.
    WriteFile(archive, "an old archive");
    std::vector<std::string> missing;
    std::string error;
    ASSERT_TRUE(tarkon::PackReport(files, archive, missing, error)) << error;
    EXPECT_EQ(missing, std::vector<std::string>{f.File("gone.log")});
    std::string out;
    EXPECT_EQ(RunCommand("unzip -t " + archive, &out), 0) << out;
    EXPECT_EQ(RunCommand("python3 -m zipfile -t " + archive, &out), 0) << out;
    // Compared with the plain file names, not with Expected(): the report stores each file under
    // its last path component, without the scratch directory.
    EXPECT_EQ(MinizipContents(archive), s.contents);

    // A FIFO is written in place, as a stream with data descriptors.
    const std::string fifo = f.File("report.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string piped;
    // Started before the packing, because opening a FIFO for writing blocks until someone opens it
    // for reading.
    std::thread reader([&] { piped = ReadFile(fifo); });
    missing.clear();
    ASSERT_TRUE(tarkon::PackReport(files, fifo, missing, error)) << error;
    reader.join();
    const std::string copy = f.File("piped.zip");
    WriteFile(copy, piped);
    EXPECT_EQ(RunCommand("unzip -t " + copy, &out), 0) << out;
    EXPECT_EQ(MinizipContents(copy), s.contents);
}

TEST(SupportReport, TheMailClientGetsTheMailAsArguments)
{
    Folder f;
    const std::string recorder = f.File("xdg-email");
    const std::string argv = f.File("argv.txt");
    WriteFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + argv + "\n");
    chmod(recorder.c_str(), 0755);
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", (f.path + ":" + oldPath).c_str(), 1);
    setenv("DISPLAY", ":0", 1);
    EXPECT_TRUE(tarkon::HasMailClient());
    // The optional copy address becomes --cc, and the recipient comes last as a bare argument.
    ASSERT_TRUE(tarkon::SendWithMailClient("support@example.com", "boss@example.com", "Case 12", "It fails.",
                                           "/tmp/TarkonReport.zip"));
    // The call waits for the client: the arguments are there once it returns.
    EXPECT_EQ(ReadFile(argv), "--subject\nCase 12\n--body\nIt fails.\n--attach\n/tmp/TarkonReport.zip\n--cc\n"
                              "boss@example.com\nsupport@example.com\n");
    // No mail client behind the launcher (its code 3): the mail is not sent.
    WriteFile(recorder, "#!/bin/sh\nexit 3\n");
    // The rewritten script keeps its execute permission, so what fails here is its exit code and
    // not the start.
    EXPECT_FALSE(tarkon::SendWithMailClient("a@b.c", "", "s", "b", "x.zip"));
    // The launcher is still on the PATH at this point, so it is the missing display alone that
    // changes the answer.
    unsetenv("DISPLAY");
    EXPECT_FALSE(tarkon::HasMailClient());
    setenv("PATH", "/nonexistent", 1);
    // With no launcher to be found at all, sending must report failure as well.
    EXPECT_FALSE(tarkon::SendWithMailClient("a@b.c", "", "s", "b", "x.zip"));
    setenv("PATH", oldPath.c_str(), 1);
}

} // namespace
