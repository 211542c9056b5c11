// fusehex on JEDEC files made for its parts (rows of known bits), on the
// project's real JEDEC files, and as a program.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rules/ConverterRunner.h"
#include "tools/fusehex/FuseHex.h"

namespace {

namespace fs = std::filesystem;

class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "fusehex_XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

private:
    fs::path m_dir;
};

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
    int code;
    std::string messages;
};
Outcome Convert(const std::vector<std::string>& args)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    const int code = fusehex::Run(args, out);
    std::fclose(out);
    Outcome outcome{code, std::string(text, size)};
    std::free(text);
    return outcome;
}

const fusehex::Device& Part(const std::string& name)
{
    for (const auto& d : fusehex::Devices())
        if (name == d.name)
            return d;
    throw std::runtime_error("no part " + name);
}

// Fuse i of a test file.
int Fuse(long long i) { return static_cast<int>((i * 2654435761u >> 7) & 1); }

// A JEDEC file for the part: a device note (unless `note` is empty), QF,
// and the rows (`rows` of them, the part's by default) one a line.
struct Jedec {
    explicit Jedec(std::string part_, std::string note_ = "DEVICE NAME:", long long qf_ = -1, int rows_ = -1)
        : part(std::move(part_)), note(std::move(note_)), qf(qf_), rows(rows_)
    {
    }
    std::string part;
    std::string note;
    long long qf;       // the part's count when -1
    int rows;           // the part's rows when -1
    int splitAt = -1;   // a second L field from this row on
    std::string extra;  // fields before the fuse list

    std::string Text() const
    {
        const fusehex::Device& d = Part(part);
        const int n = rows < 0 ? d.rows : rows;
        std::string t = "\x02JEDEC file for tests*\n";
        if (!note.empty())
            t += "NOTE " + note + " " + part + "-6TN144*\n";
        t += "QF" + std::to_string(qf < 0 ? d.FuseCount() : qf) + "*\nQP144*\nF0*\n" + extra + "L000000\n";
        for (int r = 0; r < n; ++r) {
            if (r == splitAt)
                t += "*\nL" + std::to_string(static_cast<long long>(r) * d.bitsPerRow) + "\n";
            for (int b = 0; b < d.bitsPerRow; ++b)
                t += static_cast<char>('0' + Fuse(static_cast<long long>(r) * d.bitsPerRow + b));
            t += '\n';
        }
        t += "*\n";
        if (!d.exactCount)
            t += "L" + std::to_string(static_cast<long long>(d.rows) * d.bitsPerRow) +
                 "\n11111111111111111111111111111111*\n";
        return t + "C0000*\n\x03" "0000\n";
    }
};

// The expected image of row r, packed independently of the converter.
std::string Row(const fusehex::Device& d, int r, bool padAtEnd)
{
    std::vector<int> bits;
    const int filler = (8 - d.bitsPerRow % 8) % 8;
    if (!padAtEnd)
        bits.assign(filler, 0);
    for (int b = 0; b < d.bitsPerRow; ++b)
        bits.push_back(Fuse(static_cast<long long>(r) * d.bitsPerRow + b));
    if (padAtEnd)
        bits.insert(bits.end(), filler, 0);
    std::string row;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        int byte = 0;
        for (int k = 0; k < 8; ++k)
            byte = byte << 1 | bits[i + k];
        row += static_cast<char>(byte);
    }
    return row;
}

std::string Image(const fusehex::Device& d, bool padAtEnd)
{
    std::string image;
    for (int r = 0; r < d.rows; ++r)
        image += Row(d, r, padAtEnd);
    return image;
}

TEST(FuseHex, RawImageWithFillerInFrontOrBehind)
{
    Scratch dir;
    WriteFile(dir.Path("design.jed"), Jedec{"Frelk2-5E"}.Text());
    const Outcome run = Convert({dir.Path("design.jed")});
    ASSERT_EQ(run.code, 0) << run.messages;
    EXPECT_NE(run.messages.find("Device selected is: Frelk2-5E\n"), std::string::npos);
    EXPECT_NE(run.messages.find("File " + dir.Path("design.bin") + " generated successfully.\n"), std::string::npos);
    const fusehex::Device& d = Part("Frelk2-5E");
    const std::string image = ReadFile(dir.Path("design.bin"));
    ASSERT_EQ(image.size(), 1938u * 80);
    EXPECT_EQ(static_cast<unsigned char>(image[0]) >> 6, 0); // two zero bits on top
    EXPECT_TRUE(image == Image(d, false));

    ASSERT_EQ(Convert({dir.Path("design.jed"), "-padatend", "-of", dir.Path("end.bin")}).code, 0);
    const std::string end = ReadFile(dir.Path("end.bin"));
    EXPECT_EQ(static_cast<unsigned char>(end[79]) & 3, 0); // two zero bits at the bottom
    EXPECT_TRUE(end == Image(d, true));
}

TEST(FuseHex, HexTextHasOneLineARow)
{
    Scratch dir;
    WriteFile(dir.Path("q.jed"), Jedec{"Quivo2-256ZE", ""}.Text());
    const Outcome run = Convert({dir.Path("q.jed"), "-of", dir.Path("out.bin.txt")});
    ASSERT_EQ(run.code, 0) << run.messages;
    // Without a device note the fuse count picks the first of the pair.
    EXPECT_NE(run.messages.find("Device selected is: Quivo2-256ZE\n"), std::string::npos);
    const std::string text = ReadFile(dir.Path("out.bin.txt"));
    const std::string first = text.substr(0, text.find("\r\n"));
    EXPECT_EQ(first.size(), 32u);
    std::string expected;
    for (unsigned char c : Row(Part("Quivo2-256ZE"), 0, false)) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%.2X", c);
        expected += pair;
    }
    EXPECT_EQ(first, expected);
    EXPECT_EQ(text.size(), 575u * 34);
    // The last extension decides: .txt.bin is raw bytes.
    ASSERT_EQ(Convert({dir.Path("q.jed"), "-of", dir.Path("out.txt.bin")}).code, 0);
    EXPECT_EQ(ReadFile(dir.Path("out.txt.bin")).size(), 575u * 16);
}

TEST(FuseHex, FuseListAtASecondAddressContinuesTheImage)
{
    Scratch dir;
    Jedec jedec{"Quivo2-640HC"};
    jedec.splitAt = 700;
    WriteFile(dir.Path("q.jed"), jedec.Text());
    const Outcome run = Convert({dir.Path("q.jed"), "-of", dir.Path("q.bin")});
    ASSERT_EQ(run.code, 0) << run.messages;
    EXPECT_TRUE(ReadFile(dir.Path("q.bin")) == Image(Part("Quivo2-640HC"), false));
}

TEST(FuseHex, FailuresKeepTheOldOutput)
{
    const struct {
        const char* name;
        Jedec jedec;
        int code;
        std::vector<std::string> messages;
    } cases[] = {
        {"fuse count", Jedec{"Frelk2-5E", "DEVICE NAME:", 1236444}, -10, {"Error: Device fuse number mismatch.\n"}},
        {"unknown count", Jedec{"Frelk2-5E", "", 1000}, -11, {"Error: Unable to identify device of the JEDEC file.\n"}},
        {"row short",
         Jedec{"Quivo2-256HC", "DEVICE NAME:", -1, 574},
         -12,
         {"Error: Jedec row count does not match device row count.\n", "Jedec row count: 574\n",
          "Device row count: 575\n"}},
    };
    for (const auto& c : cases) {
        Scratch dir;
        WriteFile(dir.Path("in.jed"), c.jedec.Text());
        WriteFile(dir.Path("in.bin"), "old image");
        const Outcome run = Convert({dir.Path("in.jed")});
        EXPECT_EQ(run.code, c.code) << c.name;
        for (const auto& m : c.messages)
            EXPECT_NE(run.messages.find(m), std::string::npos) << c.name << ": " << m << run.messages;
        EXPECT_NE(run.messages.find("File " + dir.Path("in.bin") + " failed to generate.\n"), std::string::npos);
        EXPECT_EQ(ReadFile(dir.Path("in.bin")), "old image") << c.name;
    }
}

TEST(FuseHex, NotesAndUsercodes)
{
    Scratch dir;
    Jedec jedec{"Quivo2-256ZE"};
    jedec.extra = "NOTE SED_CRC = 0x12G45678*\nU00000000000000000000000010100101*\n";
    WriteFile(dir.Path("a.jed"), jedec.Text());
    const Outcome a = Convert({dir.Path("a.jed"), "-of", dir.Path("a.bin")});
    EXPECT_EQ(a.code, 0);
    EXPECT_NE(a.messages.find("SED_CRC invalid, discarded.\n"), std::string::npos);
    EXPECT_NE(a.messages.find("Usercode: 0x000000a5\n"), std::string::npos);
    jedec.extra = "UHDEADBEEF*\nNOTE DEVICE NAME: NoSuchPart*\n";
    WriteFile(dir.Path("b.jed"), jedec.Text());
    const Outcome b = Convert({dir.Path("b.jed"), "-of", dir.Path("b.bin")});
    EXPECT_EQ(b.code, 0) << b.messages; // the earlier note's part stays selected
    EXPECT_NE(b.messages.find("Usercode: 0xdeadbeef\n"), std::string::npos);
    EXPECT_EQ(b.messages.find("Unable to find device."), std::string::npos);
}

TEST(FuseHex, CommandLine)
{
    Scratch dir;
    WriteFile(dir.Path("design.JED"), Jedec{"Quivo2-256ZE"}.Text());
    WriteFile(dir.Path("design.bit"), "x");
    const Outcome upper = Convert({dir.Path("design.JED")});
    EXPECT_EQ(upper.code, 0) << upper.messages;
    EXPECT_TRUE(fs::exists(dir.Path("design.bin")));
    const Outcome bit = Convert({dir.Path("design.bit")});
    EXPECT_EQ(bit.code, -2);
    EXPECT_NE(bit.messages.find("Error: Input file is not a .jed file.\n"), std::string::npos);
    const Outcome usage = Convert({});
    EXPECT_EQ(usage.code, -1);
    EXPECT_NE(usage.messages.find("Usage: fusehex infile.jed [-of outfile<.bin|.txt>] [-padatend]\n\n"),
              std::string::npos);
    EXPECT_EQ(Convert({dir.Path("design.JED"), "-pad"}).code, -1);
    EXPECT_EQ(Convert({dir.Path("design.JED"), "-of"}).code, -1);
    const Outcome missing = Convert({dir.Path("none.jed")});
    EXPECT_EQ(missing.code, -3);
    EXPECT_NE(missing.messages.find("Unable to open input file:\n" + dir.Path("none.jed") + "\n\n"), std::string::npos);
    // The program itself: its code in eight bits.
    const rules::ProcessResult run =
        rules::RunProcess(std::string(TARKON_BIN_DIR) + "/fusehex", {dir.Path("design.bit")}, "");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(static_cast<std::int8_t>(run.exitCode), -2);
}

// JEDEC files from an outside assembler: none is one of fusehex's parts, so
// each is read to its end and refused by its fuse count.
TEST(FuseHex, RealJedecFilesAreReadAndRefused)
{
    const fs::path dir = fs::path(TARKON_TESTDATA_DIR) / "jedec";
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no JEDEC test files in " << dir;
    Scratch out;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".jed")
            continue;
        ++files;
        const Outcome run = Convert({entry.path().string(), "-of", out.Path("x.bin")});
        EXPECT_EQ(run.code, -11) << entry.path() << run.messages;
        EXPECT_FALSE(fs::exists(out.Path("x.bin")));
    }
    EXPECT_GT(files, 0);
}

} // namespace
