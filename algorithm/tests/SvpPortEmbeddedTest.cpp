// The slim, slave-SPI and I2C TKE outputs: the file pairs byte for byte
// where the format's examples fix them, and round trips through the reader
// written from the formats.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "algorithm/tests/TkeDecode.h"

namespace {

using svptest::Bytes;
using svptest::Embedded;
using svptest::HexBytes;
using svptest::ReadFile;
using svptest::Row;
using ::testing::ElementsAre;

struct Pair {
    Bytes algo;
    Bytes data;
};

class SvpPortEmbedded : public ::testing::Test {
protected:
    void SetUp() override
    {
        svptest::ResetEngineSettings();
        m_scratch = std::make_unique<svptest::ScratchDir>(
            "svpport_embedded", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_dir = m_scratch->Dir();
    }

    std::string Path(const char* name) const { return m_scratch->Path(name); }

    // The pair written by open(port), the calls and close(port).
    Pair Written(const std::function<void(SvpPort&)>& open, const std::function<void(SvpPort&)>& calls,
                 const std::function<void(SvpPort&)>& close)
    {
        {
            SvpPort port;
            port.SetAlgoFilename(Path("algo.bin").c_str());
            port.SetDataFilename(Path("data.bin").c_str());
            open(port);
            calls(port);
            close(port);
        }
        return {svptest::ReadBytes(Path("algo.bin")), svptest::ReadBytes(Path("data.bin"))};
    }

    Pair Slim(const std::function<void(SvpPort&)>& calls, bool compress = false)
    {
        return Written([&](SvpPort& p) { EXPECT_EQ(p.WriteSlimTKE(1, nullptr, compress), 0); }, calls,
                       [](SvpPort& p) { EXPECT_EQ(p.WriteSlimTKE(0), 0); });
    }
    Pair Spi(const std::function<void(SvpPort&)>& calls, bool compress = false)
    {
        return Written([&](SvpPort& p) { EXPECT_EQ(p.WriteSSPITKE(1, nullptr, true, compress, 0, 0, 0), 0); }, calls,
                       [](SvpPort& p) { EXPECT_EQ(p.WriteSSPITKE(0, nullptr, false, false, 0, 0, 0), 0); });
    }
    Pair I2c(const std::function<void(SvpPort&)>& calls, bool compress = false)
    {
        return Written([&](SvpPort& p) { EXPECT_EQ(p.WriteI2CTKE(1, "I2C", true, compress, nullptr), 0); }, calls,
                       [](SvpPort& p) { EXPECT_EQ(p.WriteI2CTKE(0, nullptr, false, false, nullptr), 0); });
    }

    std::unique_ptr<svptest::ScratchDir> m_scratch;
    std::filesystem::path m_dir;
};

// The slave-SPI header without text, options 0 0 0, compression off.
const char* const kSpiHeader = "A2 FF FF FF FF A3 00 00 00 A4 04 A5 02 A6 04 A7 00 A0 A1 A8 09 22 60";

TEST_F(SvpPortEmbedded, AShiftWithItsRowInTheDataFile)
{
    auto shift = [](SvpPort& p) {
        p.EnableWriteData(1, true);
        p.SDR(8, Row("81").get(), nullptr, nullptr);
    };
    const Pair slim = Slim(shift);
    EXPECT_EQ(slim.algo, HexBytes("12 08 A6 A3 70 7F"));
    EXPECT_EQ(slim.data, HexBytes("81 A2"));
    const Pair i2c = I2c(shift);
    EXPECT_EQ(i2c.algo, HexBytes("25 49 32 43 26  13 08 23 20 1A 7F"));
    EXPECT_EQ(i2c.data, HexBytes("00 81 1F"));
    const Pair spi = Spi(shift);
    EXPECT_EQ(spi.algo, HexBytes(std::string(kSpiHeader) + "12 08 25 61"));
    EXPECT_EQ(spi.data, HexBytes("00 81"));
}

TEST_F(SvpPortEmbedded, SlaveSpiHeadersWithTextAndOptions)
{
    const Pair pair = Written([](SvpPort& p) { p.WriteSSPITKE(1, "ab", false, true, 1, 2, 3); }, [](SvpPort&) {},
                              [](SvpPort& p) { p.WriteSSPITKE(0, nullptr, false, false, 0, 0, 0); });
    ASSERT_EQ(pair.algo.size(), 258u + 6 + 3 + 2 + 6 + 2 + 4 + 1);
    EXPECT_EQ(pair.algo[0], 0xA0);
    EXPECT_EQ(pair.algo[1], 'a');
    EXPECT_EQ(pair.algo[3], 0xFF);
    EXPECT_EQ(pair.algo[257], 0xA1);
    EXPECT_THAT(svptest::DecodeEmbedded(Embedded::SlaveSpi, pair.algo, pair.data),
                ElementsAre("HEADER text \"ab\" options 1,2,3 compressed yes", "END"));
    EXPECT_EQ(pair.data, HexBytes("01")); // option 1: no text block in the data file
}

TEST_F(SvpPortEmbedded, InstructionsOfEachFormat)
{
    const Pair slim = Slim([](SvpPort& p) {
        p.SetHIR(8, nullptr);
        p.SetTDR(2, nullptr);
        p.SetENDDR(PAUSE_DR);
        p.SetFrequency(1.0e6f); // no slim form
        p.State(CAPTURE_DR);
        p.RunTest(IDLE, 10, 0.5f);
        p.RunTest(IDLE, 0, 12.0f);
        p.SetPin(PIN_TRST, HIGH);
        p.SetPin(PIN_QOREN, LOW);
        p.SIRVerify(8, Row("16").get(), Row("01").get(), Row("03").get());
        p.SetLoopCountMax(5);
        p.SetLoopDelay(IDLE, 0, 2.0f);
        p.SDRLoopVerify(4, Row("0").get(), Row("1").get(), nullptr);
        p.SetBeginLoop(2);
        p.SDR(8, Row("A5").get(), nullptr, nullptr);
        p.SetEndLoop();
    });
    EXPECT_THAT(svptest::DecodeEmbedded(Embedded::Slim, slim.algo, slim.data, 0, false),
                ElementsAre("HIR 8", "TDR 2", "ENDDR DRPAUSE", "STATE DRCAPTURE", "STATE IDLE", "TCK 10", "TIME 500",
                            "STATE IDLE", "TIME 12", "PIN TRST 0", "PIN QOREN 0", "SIR 8 TDI(16) TDO(01) MASK(03)",
                            "LCOUNT 5", "LDELAY", "STATE IDLE", "TIME 2", "END LDELAY", "LSDR 4 TDI(0) TDO(1)",
                            "LOOP 2", "SDR 8 TDI(A5)", "ENDLOOP", "END"));
    EXPECT_EQ(fnGetHIR(), 8); // the slim forms keep the engine's values

    const Pair spi = Spi([](SvpPort& p) {
        p.SetPin(PIN_QOREN, LOW);
        p.SetPin(PIN_QOREN, LOW);
        p.SIR(8, Row("9F").get(), nullptr, nullptr);
        p.SDRVerify(16, Row("0").get(), Row("C2C2").get(), Row("FFFF").get());
        p.SetPin(PIN_QOREN, HIGH);
        p.RunTest(IDLE, 3, 2.5f);
        p.SetBeginLoop(2);
        p.SetEndLoop();
        p.WriteLOGComment("! erase");
        p.SetHDR(4, nullptr); // no slave-SPI form
    });
    EXPECT_THAT(svptest::DecodeEmbedded(Embedded::SlaveSpi, spi.algo, spi.data),
                ElementsAre("HEADER options 0,0,0", "SELECT", "WRITE 8 TDI(9F)", "READ 16 MASK(FFFF) TDO(C2C2)",
                            "DESELECT", "TCK", "TIME 2", "LOOP 2", "ENDLOOP", "COMMENT ! erase", "END"));

    const Pair i2c = I2c([](SvpPort& p) {
        p.SetI2CStart();
        p.SDR(8, Row("A0").get(), nullptr, nullptr);
        p.SetI2CReStart();
        p.SDRVerify(8, Row("A1").get(), Row("55").get(), Row("FF").get());
        p.SetI2CStop();
        p.SIR(8, Row("01").get(), nullptr, nullptr); // no I2C form
        p.RunTest(IDLE, 100, 5.0f);
        p.SetBeginLoop(3);
        p.SetEndLoop();
        p.WriteSVFComment("! done & gone");
    });
    EXPECT_THAT(svptest::DecodeEmbedded(Embedded::I2C, i2c.algo, i2c.data),
                ElementsAre("COMMENT I2C", "START", "WRITE 8 TDI(A0)", "RESTART", "READ 8 TDI(A1) TDO(55) MASK(FF)",
                            "STOP", "TIME 5", "LOOP 3", "ENDLOOP", "COMMENT ! done   gone", "END"));
}

TEST_F(SvpPortEmbedded, RepeatsOfProgramAndVerifyAlternateTheirMarker)
{
    const Pair slim = Slim([](SvpPort& p) {
        p.SetOperationName("Erase,Program,Verify");
        p.WriteBeginRepeatToken(3);
        p.WriteEndRepeatToken();
        p.WriteBeginRepeatToken(3);
        p.WriteEndRepeatToken();
        p.SetOperationName("Verify Only");
        p.WriteBeginRepeatToken(2);
        p.WriteEndRepeatToken();
    });
    EXPECT_EQ(slim.algo, HexBytes("A0 03 A4 A1  A0 03 A5 A1  A0 02 A5 A1  7F"));
    const Pair i2c = I2c([](SvpPort& p) {
        p.SetOperationName("I2C Erase,Program,Verify");
        p.WriteBeginRepeatToken(1);
        p.WriteEndRepeatToken();
    });
    EXPECT_EQ(Bytes(i2c.algo.begin() + 5, i2c.algo.end()), HexBytes("1D 01 21 1E 7F"));
    const Pair spi = Spi([](SvpPort& p) {
        p.WriteBeginRepeatToken(300);
        p.WriteEndRepeatToken();
    });
    EXPECT_EQ(Bytes(spi.algo.end() - 6, spi.algo.end()), HexBytes("26 41 AC 02 42 61"));
}

TEST_F(SvpPortEmbedded, AClosedGateKeepsTheAlgorithmOnceAndEveryRow)
{
    const Pair slim = Slim(
        [](SvpPort& p) {
            p.EnableWriteData(2, true);
            p.WriteBeginRepeatToken(3);
            for (const char* row : {"FFFF0012", "FFFFFFFF", "00FF00FF"}) {
                p.SDRVerify(32, Row("0").get(), Row(row).get(), nullptr);
                p.EnableWriteSlimTKE(false);
            }
            p.EnableWriteSlimTKE(true);
            p.WriteEndRepeatToken();
        },
        true);
    EXPECT_EQ(slim.algo, HexBytes("A0 03 A5  12 20 13 00 00 00 00 A7 A3 70  A1 7F"));
    // Each row compressed: the last byte first, each byte reversed.
    EXPECT_EQ(slim.data, HexBytes("00 48 00 FF FF A2   01 FF 04 A2   00 FF 00 FF 00 A2"));
}

TEST_F(SvpPortEmbedded, DataModesPlaceTheRows)
{
    const Pair slim = Slim([](SvpPort& p) {
        p.EnableWriteData(3, true);
        p.SDRVerify(8, Row("11").get(), Row("22").get(), nullptr);
        p.SDR(8, Row("33").get(), nullptr, nullptr);
        p.EnableWriteData(2, false); // rows meant for the data file are left out
        p.SDRVerify(8, Row("44").get(), Row("55").get(), nullptr);
    });
    EXPECT_EQ(slim.algo, HexBytes("12 08 13 88 A7 A3 70  12 08 A6 A3 70  12 08 13 22 A7 A3 70 7F"));
    EXPECT_EQ(slim.data, HexBytes("44 A2 CC A2"));
}

TEST_F(SvpPortEmbedded, RequestsAFormatCannotCarry)
{
    Slim([](SvpPort& p) {
        EXPECT_EQ(p.SetENDIR(qorIDLE), kSvpRefused);
        EXPECT_EQ(p.State(qorSHIFT), kSvpRefused);
        EXPECT_EQ(p.RunTest(CAPTURE_DR, 1, 0), kSvpRefused);
        EXPECT_EQ(p.SetBeginLoop(-2), kSvpRefused);
        EXPECT_EQ(p.SetPin(static_cast<ePinName>(9), HIGH), kSvpRefused);
        EXPECT_EQ(p.SetPin(PIN_TDI, HIGH), 0); // no slim form: nothing
    });
    EXPECT_EQ(svptest::ReadBytes(Path("algo.bin")), HexBytes("7F"));
}

TEST_F(SvpPortEmbedded, UnopenedFilesFailAndTheDestructorClosesThePair)
{
    svptest::WriteFile(Path("algo.bin"), "keep");
    ::chmod(Path("algo.bin").c_str(), 0444);
    ::chmod(m_dir.c_str(), 0777);
    const std::string algo = Path("algo.bin");
    EXPECT_TRUE(svptest::AsUnprivileged([&] {
        SvpPort p;
        p.SetAlgoFilename(algo.c_str());
        return p.WriteSlimTKE(1) == kSvpFailed && p.SIR(8, Row("01").get(), nullptr, nullptr) == kSvpFailed;
    }));
    EXPECT_EQ(ReadFile(Path("algo.bin")), "keep");

    {
        SvpPort p;
        p.SetAlgoFilename(Path("slim.bin").c_str());
        ASSERT_EQ(p.WriteSlimTKE(1, "HEAD", false), 0);
        p.SIR(8, Row("80").get(), nullptr, nullptr);
        p.EnableWriteData(1, true);
        // No data file named: the rows go nowhere, the instruction is kept.
        EXPECT_EQ(p.SDR(8, Row("01").get(), nullptr, nullptr), kSvpOk);
    }
    EXPECT_EQ(svptest::ReadBytes(Path("slim.bin")), HexBytes("48 45 41 44 11 08 13 01 70 12 08 A6 A3 70"));
}

TEST_F(SvpPortEmbedded, CompressedPairsComeBack)
{
    const Pair i2c = I2c(
        [](SvpPort& p) {
            p.EnableWriteData(1, true);
            auto ones = svptest::Filled(600, 0xFF);
            ones->WriteData(0, static_cast<unsigned char>(0x12));
            p.SDR(4800, ones.get(), nullptr, nullptr);
            p.SDR(16, Row("1234").get(), nullptr, nullptr);
        },
        true);
    const auto listing = svptest::DecodeEmbedded(Embedded::I2C, i2c.algo, i2c.data);
    ASSERT_EQ(listing.size(), 4u) << listing.back();
    EXPECT_EQ(listing[1], "WRITE 4800 TDI(data:12" + std::string(1198, 'F') + ")");
    EXPECT_EQ(listing[2], "WRITE 16 TDI(data:1234)");
    EXPECT_LT(i2c.data.size(), 20u);
}

} // namespace
