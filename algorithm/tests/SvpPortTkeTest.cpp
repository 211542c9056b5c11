// The TKE output of the execution interface, file and memory stream: golden
// bytes written by hand from the format, and round trips through a reader
// written from it.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "algorithm/tests/TkeDecode.h"

namespace {

using svptest::Bytes;
using svptest::Filled;
using svptest::HexBytes;
using svptest::ReadFile;
using svptest::Row;
using ::testing::ElementsAre;

// Copies the memory stream out byte by byte. GetTKEBufferIndex() is the count of bytes written, so
// room in the buffer beyond them stays out of the comparison. With nothing written the loop never
// touches the buffer pointer, which may then be null.
Bytes StreamBytes(const SvpPort& port)
{
    Bytes out;
    for (int i = 0; i < port.GetTKEBufferIndex(); ++i)
        out.push_back(port.GetTKEBuffer()->ReadData(i));
    return out;
}

// Gives the tests a scratch directory and the helpers that write a TKE file into it and cut out
// its body.
class SvpPortTke : public ::testing::Test {
protected:
    void SetUp() override
    {
        svptest::ResetEngineSettings();
        // The directory takes the running test's name, so two tests do not meet in the same
        // out.tke.
        m_scratch = std::make_unique<svptest::ScratchDir>(
            "svpport_tke", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_dir = m_scratch->Dir();
    }

    std::string Path(const char* name = "out.tke") const { return m_scratch->Path(name); }

    // The bytes of a TKE file written with the calls.
    Bytes Written(const std::function<void(SvpPort&)>& calls, bool compress = false, int size = 100000)
    {
        SvpPort port;
        port.SetTKEFilename(Path().c_str());
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function
        // returning bytes cannot do. An ASSERT that fails inside calls leaves only that lambda, so
        // the file is still closed and read back.
        EXPECT_EQ(port.WriteTKE(1, size, nullptr, compress, true, true), 0);
        calls(port);
        // Closing comes before reading because it adds the end mark that Body() takes off again.
        EXPECT_EQ(port.WriteTKE(0), 0);
        return svptest::ReadBytes(Path());
    }

    // The body's bytes: the file between its header (name, kind, maximum
    // size) and its end mark.
    static Bytes Body(const Bytes& file)
    {
        // The maximum size is stored seven bits a byte, lowest group first, with the top bit set
        // on all but the last byte. For 64000 that is 80 F4 03: the loop passes 80 and F4, stops
        // on 03 at index 12, and the body starts at index 13.
        size_t at = 10; // past "____12.1", the kind byte and 0x19
        while (file[at] & 0x80)
            ++at;
        return Bytes(file.begin() + static_cast<long>(at) + 1, file.end() - 1);
    }

    std::unique_ptr<svptest::ScratchDir> m_scratch;
    std::filesystem::path m_dir;
};

TEST_F(SvpPortTke, AProgramByteForByte)
{
    SvpPort p;
    p.SetTKEFilename(Path().c_str());
    ASSERT_EQ(p.WriteTKE(1, 100000, "tests", false, true, true), 0);
    p.SetENDDR(IDLE);
    p.SetHIR(8, nullptr);
    // The row is a temporary that ends with its statement, so the port has to write or copy it
    // during the call.
    p.SetTDR(3, Row("5").get());
    p.SetFrequency(25.0e6f);
    p.SetFrequency(40.0e6f);
    p.SetFrequency(500.0f);
    p.SetPin(PIN_TRST, HIGH);
    p.SetTRST(HIGH);
    p.SetPin(PIN_TDI, HIGH);
    p.SetPin(PIN_TDI, ABSENT);
    p.SetPin(PIN_QOREN, LOW);
    p.SetCableEN(LOW);
    p.State(RESET);
    p.RunTest(IDLE, 100, 0.5f);
    p.RunTest(IDLE, 0, 40000.0f);
    p.SIR(8, Row("A5").get(), nullptr, nullptr);
    p.SDRVerify(16, Row("1234").get(), Row("0001").get(), Row("00FF").get());
    p.SetBeginLoop(3);
    p.SIR(8, Row("A5").get(), nullptr, nullptr);
    p.SetEndLoop();
    p.SetLoopCountMax(10);
    p.SetLoopDelay(IDLE, 3, 10.0f);
    p.SDRLoopVerify(8, Row("00").get(), Row("80").get(), Row("C0").get());
    p.WriteSVFComment("! Verify USERCODE");
    ASSERT_EQ(p.WriteTKE(0), 0);
    EXPECT_EQ(svptest::ReadBytes(Path()), HexBytes(svptest::Golden("program.tke.hex")));
}

TEST_F(SvpPortTke, TheReaderListsWhatWasWritten)
{
    const Bytes file = Written([](SvpPort& p) {
        p.SetENDIR(PAUSE_IR);
        p.SDRVerify(12, Row("ABC").get(), Row("123").get(), Row("FFF").get());
        // With this switch on, the mask of the next SDRVerify is listed as CMASK(0F), where the
        // one before it gave MASK(FFF).
        p.SetSDRVerifywCMASK(true);
        p.SDRVerify(8, Row("5A").get(), Row("A5").get(), Row("0F").get());
        p.SDRwDMASK(8, Row("11").get(), nullptr, Row("F0").get());
        p.SetSTAPLChainFileItr(1);
        p.BSDR(16, Row("BEEF").get(), nullptr, nullptr);
        p.SetByteModeLoopDelay(IDLE, 5, 1.0f);
        // One call with two exclamation marks comes back as two COMMENT records, split in front of
        // the second mark.
        p.WriteLOGComment("! one ! two");
    });
    EXPECT_THAT(svptest::DecodeTkeFile(file),
                ElementsAre("HEADER plain max 64000", "ENDIR IRPAUSE", "SDR 12 TDI(ABC) TDO(123) MASK(FFF)",
                            "SDR 8 TDI(5A) TDO(A5) CMASK(0F)", "SDR 8 TDI(11) DMASK(F0)", "BSDR 16 TDI(BEEF)",
                            "BDELAY", "  STATE IDLE", "  TCK 5", "  TIME 1ms", "COMMENT ! one", "COMMENT ! two",
                            "END"));
}

// 150000 bits at a maximum of 64000 make pieces of 64000, 64000 and 22000 bits, that is 8000, 8000
// and 2750 row bytes. The test checks the bytes at both joins, and then that the reader puts the
// pieces together again.
TEST_F(SvpPortTke, LongShiftsArePiecesOfTheMaximumSize)
{
    auto tdi = Filled(18750, 0);
    // Every seventh byte gets a value that changes along the row, so a piece cut in the wrong
    // place or written out of turn alters the printed row.
    for (int i = 0; i < 18750; i += 7)
        tdi->WriteData(i, static_cast<unsigned char>(i * 13));
    const Bytes file = Written([&](SvpPort& p) { p.SDR(150000, tdi.get(), nullptr, nullptr); });
    const Bytes body = Body(file);
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 7), HexBytes("30 02 12 80 F4 03 13"));
    const Bytes second = HexBytes("70 31 02 30 02 12 80 F4 03 13");
    const Bytes last = HexBytes("70 31 02 12 F0 AB 01 13");
    // The first head is 7 bytes, so its row ends at 7 + 8000 = 8007. The ten bytes there close
    // that piece and open the second, whose row runs from 8017 to 16017. The eight bytes at the
    // last join hold the length 22000 as F0 AB 01, since 22000 = 171 * 128 + 112.
    EXPECT_EQ(Bytes(body.begin() + 8007, body.begin() + 8017), second);
    EXPECT_EQ(Bytes(body.begin() + 16017, body.begin() + 16025), last);
    EXPECT_EQ(body.size(), 16025u + 2750 + 1);
    const auto listing = svptest::DecodeTkeFile(file);
    // Header, one joined SDR and END: the pieces must not show up as shifts of their own.
    ASSERT_EQ(listing.size(), 3u) << listing.back();
    EXPECT_EQ(listing[1].substr(0, 15), "SDR 150000 TDI(");
    // The rows come back whole: compare with the row printed the reader's way.
    Bytes tkeRow;
    // The file holds a row from its last byte to its first with the bits of each byte mirrored, so
    // 01 becomes 80. The expected text needs the same turn.
    for (int j = 18749; j >= 0; --j) {
        unsigned char b = tdi->ReadData(j), r = 0;
        for (int bit = 0; bit < 8; ++bit)
            r |= ((b >> bit) & 1) << (7 - bit);
        tkeRow.push_back(r);
    }
    EXPECT_EQ(listing[1], "SDR 150000 TDI(" + svptest::RowHex(tkeRow, 150000) + ")");

    // Exactly the maximum is one record; one bit more, two.
    const Bytes exact = Written([&](SvpPort& p) {
        // The header is already written with 64000 here, yet the shifts that follow are cut at 64.
        p.SetTKEMaxSize(64);
        p.SDR(64, tdi.get(), nullptr, nullptr);
        p.SDR(65, tdi.get(), nullptr, nullptr);
    });
    const Bytes b = Body(exact);
    // The 64-bit record takes 3 head bytes, 8 row bytes and a closing byte, so the next one begins
    // at offset 12. The 65th bit ends up in a piece of its own, taken from byte 0 of the row,
    // which is zero.
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 17), HexBytes("30 02 12 40 13"));
    EXPECT_EQ(Bytes(b.end() - 5, b.end()), HexBytes("12 01 13 00 70"));
}

TEST_F(SvpPortTke, TheMaximumSizeIsCappedAndWholeBytes)
{
    struct Case {
        int given;
        const char* header;
    };
    // 300000 is capped at 256000 (80 D0 0F), 100 is rounded down to 96, 3 is raised to one whole
    // byte, and 0 gives the default 64000. The million passed to WriteTKE does not reach this
    // header field.
    const Case cases[] = {{300000, "19 80 D0 0F"}, {100, "19 60"}, {3, "19 08"}, {0, "19 80 F4 03"}};
    for (const Case& c : cases) {
        SvpPort p;
        p.SetTKEMaxSize(c.given);
        p.SetTKEFilename(Path().c_str());
        p.WriteTKE(1, 1000000);
        p.WriteTKE(0);
        const Bytes file = svptest::ReadBytes(Path());
        const Bytes want = HexBytes(c.header);
        // Index 9 is the 0x19 byte, directly after the eight name bytes and the kind byte.
        EXPECT_EQ(Bytes(file.begin() + 9, file.begin() + 9 + static_cast<long>(want.size())), want) << c.given;
    }
}

TEST_F(SvpPortTke, RepeatBlocksCarryTheirRowsBehindTheBody)
{
    const Bytes file = Written([](SvpPort& p) {
        p.EnableWriteData(1, true);
        ASSERT_EQ(p.WriteBeginRepeatToken(4), 0);
        EXPECT_TRUE(p.IsTKEExecuteRepeat());
        for (const char* row : {"81", "42", "24", "18"}) {
            p.SDR(8, Row(row).get(), nullptr, nullptr);
            // From the second run on only the rows are taken. The first run has to pass with the
            // gate open, or the block would have no instructions to repeat.
            p.EnableWriteSlimTKE(false); // the algorithm once, the rows of every run
        }
        // The gate is opened again before the end token, which is part of the algorithm and not of
        // the rows.
        p.EnableWriteSlimTKE(true);
        ASSERT_EQ(p.WriteEndRepeatToken(), 0);
        p.EnableWriteData(0, false);
    });
    // 06 is the length of the repeated body, 12 08 13 55 70 59, and 04 the number of runs. In the
    // body 55 stands where the row would be; the four rows follow after the closing 59. They read
    // the same when mirrored, so their bytes appear unchanged.
    EXPECT_EQ(Body(file), HexBytes("32 60 06 33 04  12 08 13 55 70 59  81 42 24 18"));
    EXPECT_THAT(svptest::DecodeTkeFile(file),
                ElementsAre("HEADER plain max 64000", "REPEAT 4 {", "  SDR 8 TDI(data)", "}", "DATA 8 81",
                            "DATA 8 42", "DATA 8 24", "DATA 8 18", "END"));
}

TEST_F(SvpPortTke, CompressedRowsComeBack)
{
    // The fixed seed gives the same rows on every run, since the standard defines this generator's
    // sequence.
    std::mt19937 g(7);
    std::vector<std::unique_ptr<BByteBuffer>> rows;
    std::vector<std::string> expected = {"HEADER compressed max 64000"};
    const Bytes file = Written(
        [&](SvpPort& p) {
            for (int i = 0; i < 40; ++i) {
                const int bits = 8 * (1 + static_cast<int>(g() % 200));
                // The rows are mixed on purpose: mostly zeros with scattered random bytes for TDI,
                // and for TDO either all ones or a repeating three-byte pattern. At most 1600
                // bits, they stay below the size at which a shift is split.
                auto tdi = Filled(static_cast<size_t>(bits / 8), 0);
                auto tdo = Filled(static_cast<size_t>(bits / 8), 0xFF);
                for (int j = 0; j < bits / 8; ++j) {
                    if (g() % 4 == 0)
                        tdi->WriteData(j, static_cast<unsigned char>(g()));
                    if (i % 3 == 0)
                        tdo->WriteData(j, static_cast<unsigned char>("\x12\x34\x56"[j % 3]));
                }
                p.SDRVerify(bits, tdi.get(), tdo.get(), nullptr);
                Bytes t, o;
                for (int j = bits / 8 - 1; j >= 0; --j) {
                    auto rev = [](unsigned char b) {
                        unsigned char r = 0;
                        for (int bit = 0; bit < 8; ++bit)
                            r |= ((b >> bit) & 1) << (7 - bit);
                        return r;
                    };
                    t.push_back(rev(tdi->ReadData(j)));
                    o.push_back(rev(tdo->ReadData(j)));
                }
                expected.push_back("SDR " + std::to_string(bits) + " TDI(" + svptest::RowHex(t, bits) + ") TDO(" +
                                   svptest::RowHex(o, bits) + ")");
            }
        },
        true);
    expected.push_back("END");
    EXPECT_EQ(svptest::DecodeTkeFile(file), expected);
}

TEST_F(SvpPortTke, TheMemoryStreamUsesFixedWidthNumbers)
{
    SvpPort p;
    ASSERT_EQ(p.SetTKEBuffer(1), 0);
    ASSERT_EQ(p.WriteTKE(1, 5000), 0);
    p.SetTDR(3, Row("5").get());
    p.SetENDDR(PAUSE_DR);
    p.SetPin(PIN_TRST, HIGH);
    p.SetTRST(HIGH);
    p.SetPin(PIN_QOREN, HIGH);
    p.SetFrequency(1.0e6f);
    // A 16-bit field cannot hold 70000, so the counts are split. The clocks come out as FFFF and
    // 1171, 65535 + 4465. The times carry a set top bit and 15 bits of value: 32767 + 32767 +
    // 4466, written FF FF, FF FF and 91 72.
    p.RunTest(IDLE, 70000, 70000.0f);
    p.SetBeginLoop(2);
    p.SIR(8, Row("A5").get(), nullptr, nullptr);
    p.SetEndLoop();
    p.SDRVerify(8, Row("01").get(), Row("02").get(), Row("03").get());
    p.SDRwDMASK(8, Row("01").get(), nullptr, nullptr); // nothing without its DMASK
    p.SDRwDMASK(8, Row("01").get(), nullptr, Row("0F").get());
    p.SetLoopCountMax(7);
    p.SetLoopDelay(IDLE, 2, 1.0f);
    p.WriteSVFComment("! no comments in the stream");
    // The call reports success but leaves no bytes, and the same holds for the comment above.
    EXPECT_EQ(p.WriteBeginRepeatToken(2), 0); // no repeat blocks either
    ASSERT_EQ(p.WriteTKE(0), 0);
    // Lengths take four bytes here and the record has no closing byte. The mirrored rows 01, 02
    // and 03 of the verify appear as 80, 40 and C0.
    EXPECT_EQ(StreamBytes(p), HexBytes("5F 5F 54 4B 45 31 2E 30 F2 12 00 00 13 88"
                                       "11 00 03  0C 03  20 00  20 01  1C 01  16 03 E8"
                                       "06 01 07 FF FF 07 11 71 08 FF FF 08 FF FF 08 91 72"
                                       "58 00 02 01 00 00 00 08 03 A5 59"
                                       "02 00 00 00 08 03 80 04 40 05 C0"
                                       "02 00 00 00 08 03 80 2F F0"
                                       "66 00 07 67 06 01 07 00 02 08 80 01 14 00"));
    EXPECT_EQ(svptest::DecodeTkeMemory(StreamBytes(p)).back(), "END");
}

TEST_F(SvpPortTke, TheMemoryStreamGrowsAndKeepsItsBytes)
{
    SvpPort p;
    ASSERT_EQ(p.SetTKEBuffer(1), 0);
    // A size of 1 is announced while half a million bytes follow, so the stream has to grow many
    // times.
    ASSERT_EQ(p.WriteTKE(1, 1), 0);
    auto row = Filled(5000, 0);
    for (int i = 0; i < 5000; ++i)
        row->WriteData(i, static_cast<unsigned char>(i));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p.SDR(40000, row.get(), nullptr, nullptr), 0);
    ASSERT_EQ(p.WriteTKE(0), 0);
    // 14 header bytes, then for each shift 1 opcode, 4 length bytes, 1 row mark and 5000 row
    // bytes, and at last the end mark.
    EXPECT_EQ(p.GetTKEBufferIndex(), 14 + 100 * 5006 + 1);
    const auto listing = svptest::DecodeTkeMemory(StreamBytes(p));
    ASSERT_EQ(listing.size(), 102u);
    // All shifts carry the same row, so a byte lost or moved while growing makes one line differ
    // from the first.
    for (size_t i = 2; i < 101; ++i)
        EXPECT_EQ(listing[i], listing[1]);
    // The stream stays readable after WriteTKE(0); detaching it is what drops the buffer, so the
    // bytes are fetched before.
    ASSERT_EQ(p.SetTKEBuffer(0), 0);
    EXPECT_EQ(p.GetTKEBuffer(), nullptr);
    EXPECT_EQ(p.WriteTKE(0), 0); // neither file nor stream: nothing
}

TEST_F(SvpPortTke, RequestsTheFormCannotCarryAreRefused)
{
    const Bytes file = Written([](SvpPort& p) {
        EXPECT_EQ(p.SetEndLoop(), kSvpRefused);
        EXPECT_EQ(p.WriteEndRepeatToken(), kSvpRefused);
        ASSERT_EQ(p.SetBeginLoop(2), 0);
        EXPECT_EQ(p.SetBeginLoop(2), kSvpRefused);
        // The nesting works one way only: no repeat block inside a loop, but a loop inside a
        // repeat block, as shown further down.
        EXPECT_EQ(p.WriteBeginRepeatToken(2), kSvpRefused);
        ASSERT_EQ(p.SetEndLoop(), 0);
        EXPECT_EQ(p.SetBeginLoop(-1), kSvpRefused);
        EXPECT_EQ(p.ConvNumber(-1), kSvpRefused);
        EXPECT_EQ(p.State(static_cast<eStates>(11)), kSvpRefused);
        // CAPTURE_DR is a state the TAP controller only passes through, so a shift cannot end
        // there.
        EXPECT_EQ(p.SetENDDR(CAPTURE_DR), kSvpRefused);
        EXPECT_EQ(p.SetFrequency(0.0f), kSvpRefused);
        p.EnableWriteData(1, true);
        // Outside a repeat block a data row has nowhere to go but its record.
        EXPECT_EQ(p.SDR(8, Row("81").get(), nullptr, nullptr), 0);
        p.EnableWriteData(0, false);
        ASSERT_EQ(p.WriteBeginRepeatToken(1), 0);
        ASSERT_EQ(p.SetBeginLoop(1), 0); // a loop inside a repeat block is fine
        ASSERT_EQ(p.SetEndLoop(), 0);
        ASSERT_EQ(p.WriteEndRepeatToken(), 0);
    });
    // Refused calls leave no trace: the first loop is just 66 02 01 59. In the repeat block, 05
    // counts the inner loop's four bytes and the closing 59.
    EXPECT_EQ(Body(file), HexBytes("66 02 01 59  12 08 13 81 70  32 60 05 33 01 66 01 01 59 59"));
}

TEST_F(SvpPortTke, AFileLeftWithAnOpenBodyIsNotPutInPlace)
{
    svptest::WriteFile(Path(), "earlier");
    SvpPort p;
    p.SetTKEFilename(Path().c_str());
    ASSERT_EQ(p.WriteTKE(1), 0);
    p.SetBeginLoop(2);
    p.SIR(8, Row("A5").get(), nullptr, nullptr);
    // The loop is still open, so closing fails and the file already at that name keeps its
    // content.
    EXPECT_EQ(p.WriteTKE(0), kSvpFailed);
    EXPECT_EQ(ReadFile(Path()), "earlier");
}

TEST_F(SvpPortTke, ClosedGatesAndSuspendedFiles)
{
    const Bytes file = Written([](SvpPort& p) {
        p.EnableWriteSlimTKE(false);
        p.SIR(8, Row("A5").get(), nullptr, nullptr);
        p.EnableWriteSlimTKE(true);
        EXPECT_EQ(p.TKWrite(0x42), 0);
        // 300 = 2 * 128 + 44, so the low group with its continuation bit is AC and the high group
        // 02. The SIR sent through the closed gate left nothing before it.
        EXPECT_EQ(p.ConvNumber(300), 0);
    });
    EXPECT_EQ(Body(file), HexBytes("42 AC 02"));

    // Suspended, the file takes nothing; appended again, it goes on.
    SvpPort p;
    p.SetTKEFilename(Path().c_str());
    ASSERT_EQ(p.WriteTKE(1), 0);
    p.SIR(8, Row("01").get(), nullptr, nullptr);
    ASSERT_EQ(p.WriteTKE(3), 0);
    EXPECT_FALSE(p.GetTKEBuffer());
    // Going on adds no second header: the two records stand back to back in the body.
    ASSERT_EQ(p.WriteTKE(2), 0);
    p.SIR(8, Row("02").get(), nullptr, nullptr);
    ASSERT_EQ(p.WriteTKE(0), 0);
    EXPECT_EQ(Body(svptest::ReadBytes(Path())), HexBytes("11 08 13 80 70 11 08 13 40 70"));
}

TEST_F(SvpPortTke, UnwritableFilesFailTheirInstructions)
{
    svptest::WriteFile(Path(), "keep");
    ::chmod(Path().c_str(), 0444);
    ::chmod(m_dir.c_str(), 0777);
    const std::string path = Path();
    // Root is not bound by the file mode, so the check runs without privileges. The directory
    // itself is writable to all, which leaves the read-only file as the reason for the refusal.
    EXPECT_TRUE(svptest::AsUnprivileged([&] {
        SvpPort p;
        p.SetTKEFilename(path.c_str());
        return p.WriteTKE(1) == kSvpFailed && p.SIR(8, Row("01").get(), nullptr, nullptr) == kSvpFailed;
    }));
    EXPECT_EQ(ReadFile(Path()), "keep");

    SvpPort none;
    EXPECT_EQ(none.WriteTKE(1), kSvpFailed); // no name, no stream
    EXPECT_EQ(none.State(RESET), kSvpFailed);

    if (!std::filesystem::exists("/dev/full"))
        return;
    SvpPort full;
    // On Linux this device can be opened, but writes to it fail for lack of space. Both the large
    // shift and the close have to report that.
    full.SetTKEFilename("/dev/full");
    ASSERT_EQ(full.WriteTKE(2), 0);
    auto row = Filled(8000, 0x3C);
    EXPECT_EQ(full.SDR(64000, row.get(), nullptr, nullptr), kSvpFailed);
    EXPECT_EQ(full.WriteTKE(0), kSvpFailed);
}

TEST_F(SvpPortTke, TheDestructorKeepsAnOpenFileWithoutItsEndMark)
{
    {
        // The inner scope destroys the port while its file is open. No loop is pending, so the
        // record is kept, but it is the last thing in the file.
        SvpPort p;
        p.SetTKEFilename(Path().c_str());
        ASSERT_EQ(p.WriteTKE(1), 0);
        p.SIR(8, Row("01").get(), nullptr, nullptr);
    }
    const Bytes file = svptest::ReadBytes(Path());
    EXPECT_EQ(Bytes(file.end() - 5, file.end()), HexBytes("11 08 13 80 70"));
}

} // namespace
