/*
 * Supplies the tests with inputs, ways to run the program and readers for its output, all working
 * inside a Scratch directory. Bitstreams are built from a seeded generator and the device
 * database, which is loaded once and shared. RunInProcess calls the program's main function with a
 * recording UI, while RunProgram starts the executable through Spawn, the same route the external
 * tools take. The image readers turn a hex file into plain bytes with gaps as 0xFF, so that their
 * results can be compared with one another.
 */
#include "programs/promwright/tests/PromwrightTestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

#include "base/BLog.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/hex/HexReaders.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Startup.h"

extern char** environ;

namespace prwtest {

// mkdtemp replaces the six X in place, so it needs a writable buffer, and it creates the directory
// in the same step. Parallel test processes therefore cannot end up with the same one.
Scratch::Scratch()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "prw-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_dir = pattern;
}

// Access is given back before the removal, because a test may have taken it away and files cannot
// be deleted from a directory that is not writable.
Scratch::~Scratch()
{
    std::error_code ec;
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ec);
    // The iterator enters a directory when it advances, which is after the loop body has made that
    // directory accessible.
    for (auto& e : std::filesystem::recursive_directory_iterator(m_dir, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_dir, ec);
}

// Loaded at the first call and kept until the process ends, since loading for each test would be
// repeated work. If loading fails the list is empty, and Device then reports the missing device by
// name instead of meeting a null pointer.
DeviceList& Database()
{
    static std::unique_ptr<DeviceList> db = [] {
        std::unique_ptr<DeviceList> loaded;
        std::vector<std::string> errors;
        if (devicedb::LoadDeviceDatabase(TARKON_BIN_DIR, "", loaded, errors) < 0 || !loaded)
            loaded = std::make_unique<DeviceList>();
        return loaded;
    }();
    return *db;
}

// Loads a separate copy, because the window takes ownership of the list it is given and the shared
// one has to stay with Database.
void GiveProgramDatabase(PromwrightMainWindow& window)
{
    std::unique_ptr<DeviceList> db;
    std::vector<std::string> errors;
    EXPECT_GE(devicedb::LoadDeviceDatabase(TARKON_BIN_DIR, "", db, errors), 0);
    window.SetDeviceList(std::move(db));
}

// Throws for an unknown name, which googletest reports as a failure of the running test. The
// reference belongs to the shared database.
DeviceInfo& Device(const char* codeName)
{
    DeviceInfo* d = Database().GetDeviceWithCodeName(codeName);
    if (!d)
        throw std::runtime_error(std::string("no device ") + codeName);
    return *d;
}

namespace {

// Bytes are drawn one after another from the caller's generator, so the content of a field depends
// on the fields added before it. A row is rounded up to whole bytes and the surplus bits at the
// top of the first byte are cleared: a width of 12 gives 2 bytes, and the first is masked with
// 0x0F.
void AddRandomField(SvpData& data, const char* name, int width, int rows, std::mt19937& gen)
{
    SVFDataField* field = data.AddDataField();
    field->SetFieldName(name);
    for (int r = 0; r < rows; ++r) {
        Bytes row(static_cast<size_t>((width + 7) / 8));
        for (auto& b : row)
            b = static_cast<unsigned char>(gen());
        if (width % 8 != 0)
            row[0] = static_cast<unsigned char>(row[0] & ((1u << (width % 8)) - 1));
        xfp::WriteRow(*field->AddRow(width), row);
    }
}

} // namespace

// The same device, seed and operation give the same fuse data on every run, as the standard fixes
// the output of mt19937. The function returns the path; a failed generation is reported with the
// text of its log.
std::string MakeBitstream(const Scratch& dir, const std::string& name, const char* device, unsigned seed,
                          const char* type, const char* frequency, const char* operation)
{
    DeviceInfo& d = Device(device);
    std::mt19937 gen(seed);
    SvpData data;
    const int rows = static_cast<int>(d.GetAddressLength());
    const int width = static_cast<int>(d.GetDataLength());
    AddRandomField(data, "FuseArray_TDI", width, rows, gen);
    // The extra fields are drawn before Usercode_TDI, so one seed gives a different usercode for
    // these operations than for the others.
    if (std::string(operation) == "Read_Mask")
        AddRandomField(data, "FuseArray_MASK", width, rows, gen);
    if (std::string(operation) == "Read") {
        AddRandomField(data, "FuseArray_TDO", width, rows, gen);
        AddRandomField(data, "Usercode_TDO", 32, 1, gen);
    }
    // The control registers are fixed at zero instead of random, so the seed cannot switch on
    // device options.
    for (const char* reg : {"Control_Register_0_TDI", "Control_Register_0_TDO"}) {
        SVFDataField* field = data.AddDataField();
        field->SetFieldName(reg);
        xfp::WriteRow(*field->AddRow(32), {0x00, 0x00, 0x00, 0x00});
    }
    AddRandomField(data, "Usercode_TDI", 32, 1, gen);
    data.SetFilename("design.div");
    const std::string out = dir.File(name);
    const std::string log = dir.File("make.log");
    const int rc = XFPObjectFactory::GenerateBitstreamFile(d, data, log.c_str(), type, out.c_str(), "1.0", operation,
                                                           false, eCompressLeave, eSecureLeave, eIgnoreIDLeave,
                                                           frequency, nullptr);
    EXPECT_EQ(rc, 0) << ReadText(log);
    return out;
}

// Makes a file that names a device without building one for it: every "PR1-S1" in the bytes is
// overwritten, and the fuse data stay those of PR1-S1. The new name must have the same six
// characters in length; for another length the expectation fails and the bytes are left alone.
std::string RenamedBitstream(const Scratch& dir, const std::string& name, const char* device, unsigned seed)
{
    const std::string bit = MakeBitstream(dir, name, "PR1-S1", seed);
    Bytes bytes = ReadBytes(bit);
    const std::string from = "PR1-S1";
    const std::string to(device);
    EXPECT_EQ(to.size(), from.size()) << to;
    // Adding on the left side instead of subtracting on the right keeps the unsigned comparison
    // correct for a file shorter than the name.
    for (size_t i = 0; i + from.size() <= bytes.size() && to.size() == from.size(); ++i)
        if (std::equal(from.begin(), from.end(), bytes.begin() + static_cast<long>(i)))
            std::copy(to.begin(), to.end(), bytes.begin() + static_cast<long>(i));
    WriteBytes(bit, bytes);
    return bit;
}

std::string StructuredBitstream(const Scratch& dir, const std::string& name, const char* device, const Bytes& stream)
{
    // NARV models come from files and bytes only: the stream goes through a
    // file of a bare two-byte header, which XfpCodec writes again with its own.
    const std::string raw = dir.File("raw-" + name);
    // The vector starts out as zeros, so the header is 0x00 0xFF and the stream begins at offset
    // 2.
    Bytes file(2 + stream.size());
    file[1] = 0xFF;
    std::copy(stream.begin(), stream.end(), file.begin() + 2);
    WriteBytes(raw, file);
    const std::string out = dir.File(name);
    const std::string log = dir.File("make.log");
    EXPECT_EQ(XFPObjectFactory::GenerateBitstreamFile(Device(device), raw.c_str(), log.c_str(), "Bitstream Binary",
                                                      out.c_str(), "1.0", "Program", false, eCompressLeave,
                                                      eSecureLeave, eIgnoreIDLeave, nullptr, nullptr),
              0)
        << ReadText(log);
    // Removed so that tests listing the directory do not find the intermediate file.
    std::filesystem::remove(raw);
    return out;
}

// Writes the ISC file and, when a path is given, a JEDEC file from the same data, so the two
// describe identical fuses and can be compared. The entity name is taken from the device's first
// package.
std::string MakeIsc(const Scratch& dir, const std::string& name, const char* device, unsigned seed,
                    const std::string* jedec)
{
    DeviceInfo& d = Device(device);
    std::mt19937 gen(seed);
    SvpData data;
    AddRandomField(data, "FuseArray_TDI", static_cast<int>(d.GetDataLength()), static_cast<int>(d.GetAddressLength()),
                   gen);
    AddRandomField(data, "Usercode_TDI", 32, 1, gen);
    const std::string out = dir.File(name);
    const std::string entity = d.GetDevicePackage()->GetPackage(0)->GetEntityName();
    EXPECT_GE(SVFPlus2ISC(&data, nullptr, out.c_str(), entity.c_str(), 0, 0, "test"), 0);
    if (jedec) {
        EXPECT_GE(SVFPlus2JEDEC(jedec->c_str(), &d, 1, &data, nullptr, dir.Dir().c_str(), nullptr, TARKON_BIN_DIR,
                                "test", nullptr, false),
                  0);
    }
    return out;
}

// Sets the time zone of the whole process to UTC; the clock itself runs on. The old value is
// copied because setenv may invalidate the pointer from getenv, and a flag records whether there
// was one, as an unset TZ is not the same as an empty one.
FixedDate::FixedDate()
{
    const char* zone = std::getenv("TZ");
    m_hadZone = zone != nullptr;
    m_zone = zone ? zone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// tzset is needed here too, as the C library may keep using the zone it has already read.
FixedDate::~FixedDate()
{
    if (m_hadZone)
        ::setenv("TZ", m_zone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// The header reaches to the first empty line, and both line ends are included (+ 4). Without such
// a line the result is empty.
std::string AsciiHeader(const std::string& file)
{
    const std::string text = ReadText(file);
    const std::size_t end = text.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : text.substr(0, end + 4);
}

// Starts the program with no arguments besides its name and runs body on the window. Settings and
// log are placed in the scratch directory, so the user's own are not touched.
int StartWindow(const Scratch& dir, promwright::PromwrightUi& ui,
                const std::function<void(PromwrightMainWindow&)>& body)
{
    std::filesystem::create_directories(dir.File("config/state"));
    const promwright::StartupPaths paths{TARKON_BIN_DIR, dir.File("config/promwright.ini"),
                                         dir.File("config/state/promwright.log")};
    return promwright::PromwrightMain({TARKON_BIN_DIR "/promwright"}, ui, paths, [&](PromwrightMainWindow& w) {
        body(w);
        return 0;
    });
}

// The program name is put in front, as main would receive it. Runs that share a scratch directory
// also share the settings file and the log.
void RunInProcess(InProcessRun& run, std::vector<std::string> args, const Scratch& dir)
{
    args.insert(args.begin(), TARKON_BIN_DIR "/promwright");
    // The user's folders are under "config".
    std::filesystem::create_directories(dir.File("config/state"));
    const promwright::StartupPaths paths{TARKON_BIN_DIR, dir.File("config/promwright.ini"),
                                         dir.File("config/state/promwright.log")};
    run.code = promwright::PromwrightMain(args, run.ui, paths);
}

namespace {

// Runs a program to its end and returns its exit status from 0 to 255, or -1000 if it could not be
// started or did not exit normally; no exit status can have that value.
int Spawn(const std::vector<std::string>& argv, const std::string& out, const std::string& err,
          const std::vector<std::string>& extraEnv)
{
    std::vector<char*> a;
    for (const std::string& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    std::vector<std::string> envText(extraEnv);
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        bool replaced = false;
        // The comparison includes the '=', so "TMPDIR=" does not match a longer name such as
        // TMPDIR2. Each entry of extraEnv must therefore contain one.
        for (const std::string& x : extraEnv)
            replaced = replaced || v.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
        if (!replaced)
            envText.push_back(v);
    }
    // Pointers are taken after the last push_back, since growing the vector would move the strings
    // and leave earlier pointers dangling.
    std::vector<char*> env;
    for (std::string& s : envText)
        env.push_back(s.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // An empty standard input makes a program that tries to read from it see the end at once
    // instead of hanging the test.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // A bare tool name is looked up in PATH; anything with a slash is taken as a path.
    const bool lookUp = argv[0].find('/') == std::string::npos;
    const int rc = lookUp ? posix_spawnp(&pid, argv[0].c_str(), &fa, nullptr, a.data(), env.data())
                          : posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, a.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return -1000;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1000;
    return WEXITSTATUS(status);
}

} // namespace

ProcessRun RunProgram(const std::vector<std::string>& args, const Scratch& dir)
{
    std::vector<std::string> argv{TARKON_BIN_DIR "/promwright"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessRun r;
    const std::string out = dir.File("run.out");
    const std::string err = dir.File("run.err");
    // No display: a start without arguments must not open the window.
    const int status = Spawn(argv, out, err,
                             {"XDG_CONFIG_HOME=" + dir.File("config"), "XDG_STATE_HOME=" + dir.File("config/state"),
                              "TMPDIR=" + dir.File(""), "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
    // Exit statuses are 8 bits: -24 arrives as 232.
    r.code = status > 127 ? status - 256 : status;
    r.out = ReadText(out);
    r.err = ReadText(err);
    // The captured output is removed once read, so a listing of the directory shows what the
    // program left and not what the test added.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

// Standard error goes to a second file beside the output, named with ".err", where a caller can
// fetch it for a failure message.
int RunTool(const std::vector<std::string>& argv, const std::string& outFile)
{
    return Spawn(argv, outFile, outFile + ".err", {});
}

// A tool counts as present if it answers --version with status 0. Each call starts a process.
bool HaveTool(const char* name)
{
    Scratch s;
    return RunTool({name, "--version"}, s.File("v")) == 0;
}

// A file that cannot be opened gives an empty result, not an error.
Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sorted because the order of a directory listing is unspecified. A missing directory gives an
// empty list.
std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The file is named twice: once as data and once to tell the fill which address range to cover, so
// gaps between the first and last data byte become 0xFF.
Bytes SrecImage(const std::string& file, const char* format, const Scratch& dir)
{
    const std::string out = dir.File("srec.bin");
    EXPECT_EQ(RunTool({"srec_cat", file, format, "-fill", "0xFF", "-over", file, format, "-o", out, "-Binary"},
                      dir.File("srec.txt")),
              0)
        << ReadText(dir.File("srec.txt.err"));
    return ReadBytes(out);
}

// The binary output of objcopy begins at the lowest address in the file, so index and address
// agree only for an image with data at address 0.
Bytes ObjcopyImage(const std::string& file, const char* format, const Scratch& dir)
{
    const std::string out = dir.File("objcopy.bin");
    EXPECT_EQ(RunTool({"objcopy", "-I", format, "-O", "binary", "--gap-fill", "0xFF", file, out}, dir.File("o.txt")),
              0);
    return ReadBytes(out);
}

Bytes Hex2BinImage(const std::string& file, const Scratch& dir)
{
    const std::string out = dir.File("hex2bin.bin");
    unsigned start = 0;
    const int kind = IsITELAndMOTFile(file.c_str());
    EXPECT_GE(kind, 0) << file << " is no hex file by its name";
    // Starts as a failure, so a kind that matches none of the branches is reported below.
    int rc = kHexFailed;
    if (kind == 0)
        rc = HEX2BIN(file.c_str(), &start, out.c_str());
    else if (kind == 1)
        rc = MOT2BIN(file.c_str(), &start, out.c_str());
    else if (kind == 2)
        rc = TEKHEX2BIN(file.c_str(), &start, out.c_str());
    EXPECT_GE(rc, 0) << file;
    Bytes b = ReadBytes(out);
    // The reader's output begins at the first used address. Putting that many 0xFF in front makes
    // index and address agree: data from 0x10000 get 0x10000 bytes of fill.
    b.insert(b.begin(), start, 0xFF);
    return b;
}

// Reverses the bits of each byte and keeps the byte order: bit i goes to bit 7 - i, so 0x01
// becomes 0x80 and 0x06 becomes 0x60. Applied twice it gives the input back.
Bytes Mirrored(Bytes bytes)
{
    for (auto& b : bytes) {
        unsigned char r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1u << i))
                r = static_cast<unsigned char>(r | (0x80u >> i));
        b = r;
    }
    return bytes;
}

} // namespace prwtest
