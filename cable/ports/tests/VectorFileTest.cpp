/*
 * Checks the text that cabGenerateVector writes: a fixed header, comment lines, and rows of
 * fifteen characters, one per signal, ended by CR LF. Tests drive a writer, let it close and
 * compare the file after the header with the expected rows. Closing matters because the target
 * file keeps its old content until then.
 */
#include "cable/ports/CabGenerateVector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The signal names are read downwards: CFG0, CCLK, /CS, /PROGRAM, /INIT, /WRITE, DONE, then D7 to
// D0. The rows below use the same column order.
const char* const kHeader = "// Sendra Generated Vector file\t\r\n"
                            "//\t\t\t\t\t\t\t\t\r\n"
                            "// Signal Name and Order\t\t\t\r\n"
                            "// CC////DDDDDDDDD\t\t\t\t\r\n"
                            "// FCCPIWO76543210\t\t\t\t\r\n"
                            "// GLSRNRN\t\t\t\t\t\t\r\n"
                            "// 0K OIIE\t\t\t\t\t\t\r\n"
                            "//    GTT\t\t\t\t\t\t\t\r\n"
                            "//    R E\t\t\t\t\t\t\t\r\n"
                            "//    A\t\t\t\t\t\t\t\r\n"
                            "//    M\t\t\t\t\t\t\t\r\n"
                            "//--------------------------------\r\n";

class VectorFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together give each test its own directory, so tests running at
        // once do not overwrite each other's file.
        dir =
            std::filesystem::temp_directory_path() / ("vectors_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        path = (dir / "out.vec").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::string Read(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The file after the header.
    std::string Body() const
    {
        const std::string text = Read(path);
        EXPECT_EQ(text.substr(0, std::string(kHeader).size()), kHeader);
        // A file shorter than the header makes substr throw, which ends the test as a failure.
        return text.substr(std::string(kHeader).size());
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(VectorFile, InitialisationWithAndWithoutReturnToZero)
{
    const std::string comments = "// Begin Initialization\t\t\t\t\r\n"
                                 "// /PROGRAM HIGH\t\t\t\t\r\n"
                                 "// /WRITE HIGH\t\t\t\t\r\n"
                                 "// /CS HIGH\t\t\t\t\r\n"
                                 "// /INIT X\t\t\t\t\r\n"
                                 "// DONE X\t\t\t\t\r\n"
                                 "// CFG0 LOW\t\t\t\t\r\n"
                                 "// CCLK LOW\t\t\t\t\r\n"
                                 "// Write Data\t\t\t\t\r\n";
    const std::string end = "// End Initialization\t\t\t\t\r\n";
    {
        // The inner block destroys the writer, which closes the file; Body has to read it after
        // that.
        cabGenerateVector writer(path.c_str(), false);
        writer.InitializeCPU();
    }
    // Without return to zero a clock takes two rows, and the second column shows CCLK going 1,
    // then 0. With it, the same clock is the single row expected below.
    EXPECT_EQ(Body(), comments + "0111X1X11111111\r\n0011X1X11111111\r\n" + end);
    {
        cabGenerateVector writer(path.c_str(), true);
        writer.InitializeCPU();
    }
    EXPECT_EQ(Body(), comments + "0111X1X11111111\r\n" + end);
}

TEST_F(VectorFile, ColumnsAndClocks)
{
    {
        cabGenerateVector writer(path.c_str(), false);
        writer.ToggleCCLK(1);     // CCLK still X: 0, then 1
        writer.SetCS0B(2, false); // no such state: nothing
        // The mask 0x0F picks D3 to D0, and 0x05 gives them L, H, L, H; unmasked lines stay X. The
        // second byte has no mask and yields no row.
        writer.WriteCPUReadArray({0x05, 0x00}, {0x0F});
        // Without data even the Begin and End comments are left out, so the expected text holds
        // them once.
        writer.WriteCPUReadArray({}, {0x0F});
        ASSERT_TRUE(writer.Close());
    }
    EXPECT_EQ(Body(), "X0XXXXXXXXXXXXX\r\n"
                      "X1XXXXXXXXXXXXX\r\n"
                      "// Begin Write Read Array\t\t\t\t\r\n"
                      "X0XXXXXXXXXLHLH\r\n"
                      "X1XXXXXXXXXLHLH\r\n"
                      "// End Write Read Array\t\t\t\t\r\n");
}

TEST_F(VectorFile, AFileThatCannotBeMadeIsAnErrorAndNothingIsWritten)
{
    const std::string missing = (dir / "no" / "such" / "dir" / "out.vec").string();
    cabGenerateVector writer(missing.c_str(), false);
    EXPECT_FALSE(writer.IsOpen());
    // Writing after a failed open is ignored, and Close still reports the failure. The missing
    // directories are not created either.
    writer.InitializeCPU();
    EXPECT_FALSE(writer.Close());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(VectorFile, TheTargetIsReplacedOnlyWhenTheWriterCloses)
{
    std::ofstream(path) << "old vectors";
    {
        cabGenerateVector writer(path.c_str(), false);
        writer.WriteCPUData(0xA5);
        EXPECT_EQ(Read(path), "old vectors");
    }
    // 0xA5 is 10100101 with D7 leftmost. CCLK starts as X, so its two rows show 0, then 1.
    EXPECT_EQ(Body(), "// Write Data\t\t\t\t\r\nX0XXXXX10100101\r\nX1XXXXX10100101\r\n");
}

} // namespace
