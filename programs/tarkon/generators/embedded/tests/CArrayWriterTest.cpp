// The C form of embedded files: its exact layout, the bytes it gives back
// once compiled by gcc, and that a failure never costs the binary.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/tests/Unprivileged.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "platform/system/Clock.h"
#include "programs/tarkon/generators/embedded/CArrayWriter.h"
#include "rules/ConverterRunner.h"

namespace {

namespace fs = std::filesystem;
using namespace tarkon::embedded;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Bytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

class CArray : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "carray_XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Compiles the C file with a main that writes the array back, runs it
    // and returns what it wrote.
    std::string CompileAndDump(const fs::path& cFile, const std::string& name)
    {
        const fs::path main = m_dir / "dump.c";
        WriteFile(main, "#include <stdio.h>\n"
                        "extern const int g_i" + name + "Size;\n"
                        "extern const unsigned char g_puc" + name + "Array[];\n"
                        "int main(int argc, char** argv) {\n"
                        "  FILE* f = fopen(argv[1], \"wb\");\n"
                        "  if (!f) return 2;\n"
                        "  fwrite(g_puc" + name + "Array, 1, (size_t)g_i" + name + "Size, f);\n"
                        "  return fclose(f) == 0 ? 0 : 3;\n"
                        "}\n");
        const fs::path program = m_dir / "dump";
        std::string output;
        const rules::ProcessResult built =
            rules::RunProcess("/usr/bin/gcc", {"-Dxdata=", "-Wall", "-Werror", "-o", program.string(), main.string(),
                                               cFile.string()},
                              m_dir.string(), output);
        EXPECT_TRUE(built.Succeeded()) << output;
        const fs::path back = m_dir / "back.bin";
        EXPECT_TRUE(rules::RunProcess(program.string(), {back.string()}, m_dir.string()).Succeeded());
        return ReadFile(back);
    }

    fs::path m_dir;
};

TEST_F(CArray, LayoutOfTheCommentAndTheLines)
{
    platform::VirtualClock clock(1'800'000'000); // a fixed calendar second
    platform::ScopedClock scoped(clock);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    XcfProject project;
    XcfChain* chain = project.NewChain();
    const char* const ops[] = {"Erase,Program,Verify", "Bypass", "Verify ID"};
    for (int i = 0; i < 3; ++i) {
        XcfChainDev* dev = chain->NewDevice();
        dev->SetPos(static_cast<uint16_t>(i + 1));
        dev->SetPON(("PART-" + std::to_string(i)).c_str());
        dev->SetOperation(ops[i]);
        dev->SetFile(("/d/f" + std::to_string(i) + ".jed").c_str());
    }
    const std::string comment = CArrayComment("Slim TKE Algo File.", &project);
    std::string bytes;
    for (int i = 0; i < 16; ++i)
        bytes += static_cast<char>(i * 17);
    const std::string text =
        FormatCArray(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "Algo", comment);
    const std::string stars(87, '*');
    const std::string expected =
        "/" + stars + "\r\n\r\n"
        "\tBrenvok\r\n"
        "\tSlim TKE Algo File.\r\n\r\n"
        "\tCREATED BY:    Tarkon System Version 18.0.2\r\n"
        "\tCREATION DATE: Fri Jan 15 08:00:00 2027\r\n\r\n"
        "\tCHAIN DESCRIPTION:\r\n"
        "\t1\tPART-0\tErase,Program,Verify\t/d/f0.jed\r\n"
        "\t2\tPART-1\tBypass\t/d/f1.jed\r\n"
        "\t3\tPART-2\tVerify ID\t/d/f2.jed\r\n"
        "\r\n"
        "\tThe following constant variables should be stored in external data.\r\n\r\n" +
        stars + "/\r\n\r\n"
        "xdata const int g_iAlgoSize = 16;\r\n"
        "xdata const unsigned char g_pucAlgoArray[ 16 ] = {\r\n"
        "0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, \r\n"
        "0xFF };\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(CArray, LastValueClosesTheArrayWhereverTheLineStands)
{
    struct Case {
        size_t size;
        std::string tail;
    };
    const Case cases[] = {
        {1, "= {\r\n0x00 };\r\n"},
        {15, "0x0D, 0x0E };\r\n"},
        {16, "0x0D, 0x0E, \r\n0x0F };\r\n"},
        {30, "0x1C, 0x1D };\r\n"},
        {0, "[ 0 ] = {\r\n};\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.size);
        for (size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<uint8_t>(i);
        const std::string text = FormatCArray(bytes.data(), bytes.size(), "Data", "");
        ASSERT_GE(text.size(), c.tail.size());
        EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail) << c.size;
        EXPECT_NE(text.find("xdata const int g_iDataSize = " + std::to_string(c.size) + ";\r\n"), std::string::npos);
    }
}

TEST_F(CArray, GccGivesTheBinaryBack)
{
    for (size_t size : {size_t{1}, size_t{15}, size_t{16}, size_t{4099}}) {
        const std::string bytes = Bytes(size, static_cast<unsigned>(size));
        const fs::path file = m_dir / "algo.c";
        WriteFile(file, bytes);
        ASSERT_EQ(ConvertFileToCArray(file.string(), "Algo", CArrayComment("Slim TKE Algo File.", nullptr)), 0);
        EXPECT_EQ(CompileAndDump(file, "Algo"), bytes) << size;
    }
}

TEST_F(CArray, ACommentCloserInTheChainCannotEndTheComment)
{
    XcfProject project;
    XcfChainDev* dev = project.NewChain()->NewDevice();
    dev->SetPos(1);
    dev->SetPON("X*/int broken;/*");
    dev->SetOperation("Program */");
    dev->SetFile("/tmp/a*/b.jed");
    const std::string bytes = Bytes(40, 7);
    const fs::path file = m_dir / "data.c";
    WriteFile(file, bytes);
    ASSERT_EQ(ConvertFileToCArray(file.string(), "Data", CArrayComment("Slim TKE Data File.", &project)), 0);
    const std::string text = ReadFile(file);
    // The only "*/" is the one that closes the box, and gcc -Wall -Werror
    // finds nothing to warn of.
    EXPECT_EQ(text.find("*/"), text.find(std::string(87, '*') + "/") + 86);
    EXPECT_EQ(CompileAndDump(file, "Data"), bytes);
}

TEST_F(CArray, FailuresLeaveTheBinaryAsItWas)
{
    EXPECT_EQ(ConvertFileToCArray("", "Algo", ""), -1);
    const fs::path missing = m_dir / "missing.tke";
    EXPECT_EQ(ConvertFileToCArray(missing.string(), "Algo", ""), -1);
    EXPECT_FALSE(fs::exists(missing));

    // A folder the user may not write: the C text cannot be built beside
    // the binary, which keeps its bytes.
    const fs::path folder = m_dir / "locked";
    fs::create_directory(folder);
    const fs::path file = folder / "algo.tke";
    const std::string bytes = Bytes(100, 3);
    WriteFile(file, bytes);
    ::chmod(file.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    ASSERT_TRUE(testsupport::GiveToCheckUser(folder.string()));
    const int result = testsupport::RunUnprivileged(
        [&] { return ConvertFileToCArray(file.string(), "Algo", "") == -1 ? 0 : 1; });
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace
