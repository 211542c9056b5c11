// The scan instructions: masks, captures, data-masked writes and the
// steering of the embedded writers.

#include "algorithm/runner/tests/RunnerTestUtil.h"

namespace runnertest {
namespace {

using svprunner::PortScan;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The MASK of each recorded scan.
std::vector<std::string> Masks(const RecordingPort& port)
{
    // Keeps the text from behind "MASK=" to the end of a call, so the mask must be the last item
    // of a recorded scan. "DMASK=" contains the same text, so a data-masked write would be listed
    // too.
    std::vector<std::string> out;
    // Calls without a mask item, such as "EnableWriteData 0 0", are passed over, so the result has
    // one entry per scan and can be indexed by scan order.
    for (const std::string& c : port.calls)
        if (const std::size_t at = c.find("MASK="); at != std::string::npos)
            out.push_back(c.substr(at + 5));
    return out;
}

// "-" stands for a scan that reached the port without a mask. FFFF is passed because nothing came
// before it, the first FF because the length went from 16 to 8, and the second FF is dropped. 0FFF
// is passed again when the length goes from 8 to 12, and its repeat is dropped.
TEST_F(RunnerTest, AnAllOnesMaskIsDroppedOnlyAfterAMaskOfItsLength)
{
    ASSERT_EQ(LoadMain("SDR_VERIFY 16 TDI (0x0000) TDO (0x0000) MASK (0xFFFF);\n"
                       "SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0xFF);\n"
                       "SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0xFF);\n"
                       "SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x7F);\n"
                       "SDR_VERIFY 12 TDI (#0 ^ 12) TDO (#0 ^ 12) MASK (#1 ^ 12);\n"
                       "SDR_VERIFY 12 TDI (#0 ^ 12) TDO (#0 ^ 12) MASK (#1 ^ 12);"),
              0);
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(Masks(port), ElementsAre("FFFF", "FF", "-", "7F", "0FFF", "-"));
    // Masks() reads the whole call list, so the first run's scans have to go before the second run
    // is judged.
    port.calls.clear();
    // With the port writing SVF no mask is dropped: the repeated FF and 0FFF now appear in full,
    // where the first run had "-".
    port.svf = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(Masks(port), ElementsAre("FFFF", "FF", "FF", "7F", "0FFF", "0FFF"));
}

// 65,544 is 65,536 + 8, so a length cut to 16 bits would read 8 and the long mask, which also ends
// in FF, could pass for a repeat of the first one. Only its last 8 bits are ones, so it has to be
// passed on both times.
TEST_F(RunnerTest, AMaskIsComparedByItsWholeLengthAndValue)
{
    // 65,544 bits: the same low 16 bits of length as an 8-bit mask.
    ASSERT_EQ(LoadMain("SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0xFF);\n"
                       "SDR_VERIFY 65544 TDI (#0 ^ 65544) TDO (#0 ^ 65544) MASK ((#0 ^ 65536) @ 0xFF);\n"
                       "SDR_VERIFY 65544 TDI (#0 ^ 65544) TDO (#0 ^ 65544) MASK ((#0 ^ 65536) @ 0xFF);"),
              0);
    EXPECT_EQ(Run(), 0) << AllErrors();
    const std::vector<std::string> masks = Masks(port);
    // Stops here when a scan is missing, because the next lines index the list.
    ASSERT_EQ(masks.size(), 3u);
    // 65,544 bits are 16,386 hexadecimal digits: 16,384 zeros and the final FF.
    EXPECT_EQ(masks[1], std::string(16384, '0') + "FF");
    EXPECT_EQ(masks[2], masks[1]);
}

TEST_F(RunnerTest, CapturedBitsGoIntoTheRowTheTdoNames)
{
    // The inverted answers are FE, FD and FC. FE goes to row 2 by index, FD to row 3 as the
    // current row, and FC to row 1 after Cap.row = 1. The three SIR scans then show the rows in
    // order as FC, FE, FD.
    ASSERT_EQ(LoadMain("datastream Cap[3][8];\n"
                       "SDR 8 TDI (0x01) TDO (Cap[2]);\n"
                       "SDR 8 TDI (0x02) TDO (Cap);\n"
                       "Cap.row = 1;\n"
                       "SDR 8 TDI (0x03) TDO (Cap[0]);\n"
                       "SDR 0 TDI (0x04) TDO (Cap[2]);\n"
                       "SIR 8 TDI (Cap[1]);\nSIR 8 TDI (Cap[2]);\nSIR 8 TDI (Cap[3]);"),
              0);
    // The device answers each scan with its TDI inverted.
    port.onScan = [](PortScan, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer*) {
        // The SIR scans have no TDO, so the pointer can be null. The length check leaves the 0-bit
        // scan unanswered, which is why row 2 must still hold FE and not FB, the inverse of 04.
        if (tdo != nullptr && bits > 0)
            tdo->WriteData(0, static_cast<unsigned char>(~tdi->ReadData(0)));
        return 0;
    };
    EXPECT_EQ(Run(), 0) << AllErrors();
    // Row 2 by its index; then the current row (3, after row 2); an index of
    // 0 takes the current row too; a scan of 0 bits captures nothing.
    EXPECT_THAT(port.CallsStartingWith("SIR"),
                ElementsAre("SIR 8 TDI=FC TDO=- MASK=-", "SIR 8 TDI=FE TDO=- MASK=-", "SIR 8 TDI=FD TDO=- MASK=-"));
}

TEST_F(RunnerTest, ACaptureIntoARowThatIsNotThereFailsAfterTheScan)
{
    // Cap has one row, so index 2 finds none. The scan count of 1 shows that the target row is
    // looked up only when the port has already been called.
    ASSERT_EQ(LoadMain("datastream Cap[1][8];\nSDR 8 TDI (0x01) TDO (Cap[2]);\nSTATE RESET;"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrNoRow);
    EXPECT_EQ(port.CallsStartingWith("SDR ").size(), 1u);
    // The same order holds for a name that is declared nowhere, but with the name error. The
    // statement after the failing scan is not run, so no State call is recorded.
    ASSERT_EQ(LoadMain("SDR 8 TDI (0x01) TDO (Nowhere);\nSTATE RESET;"), 0);
    port.calls.clear();
    EXPECT_EQ(Run(), SvpRunner::kErrName);
    EXPECT_EQ(port.CallsStartingWith("SDR ").size(), 1u);
    EXPECT_THAT(port.CallsStartingWith("State"), IsEmpty());
}

TEST_F(RunnerTest, AFailedScanIsACableFailureAndItsOperandsAreCheckedFirst)
{
    ASSERT_EQ(LoadMain("SDR_VERIFY 8 TDI (0x00) TDO (0x01);\nSTATE RESET;"), 0);
    // The port's own number, 1000, does not come back to the caller: Run returns the runner's
    // cable code instead.
    port.scanResults = {1000};
    EXPECT_EQ(Run(), SvpRunner::kErrCable);
    EXPECT_THAT(port.CallsStartingWith("State"), IsEmpty());
    ASSERT_EQ(LoadMain("SDR_VERIFY Nowhere TDI (0x00) TDO (0x01);"), 0);
    port.calls.clear();
    EXPECT_EQ(Run(), SvpCalc::kErrOperand);
    // The steering call is made before the length is evaluated, so it is the one call left when
    // the length operand names nothing.
    EXPECT_THAT(port.calls, ElementsAre("EnableWriteData 0 0"));
    // An unknown mask name is likewise found before the port is called, so a scan with a bad
    // operand never shifts anything.
    ASSERT_EQ(LoadMain("SDR_VERIFY 8 TDI (0x00) TDO (0x01) MASK (Nowhere);"), 0);
    port.calls.clear();
    EXPECT_EQ(Run(), SvpCalc::kErrOperand);
    EXPECT_THAT(port.CallsStartingWith("SDRVerify"), IsEmpty());
}

// A length past the integers comes out below zero: no scan reaches the port.
TEST_F(RunnerTest, AScanWhoseLengthComesOutBelowZeroIsMalformed)
{
    // The first length is a literal with too many digits for an integer, the second a variable
    // holding -8. Both must end in the same malformed-statement code, before the scan and before
    // the STATE that follows. Short is declared in both rounds but used in the second only.
    for (const char* length : {"5555555555555555555555555555555555555555555555555555555555555555555558", "Short"}) {
        SCOPED_TRACE(length);
        ASSERT_EQ(LoadMain(std::string("SIR ") + length + " TDI (0xED);\nSTATE RESET;", "int32 Short = -8;"), 0);
        port.calls.clear();
        EXPECT_EQ(Run(), SvpRunner::kErrMalformed);
        EXPECT_THAT(port.CallsStartingWith("SIR"), IsEmpty());
        EXPECT_THAT(port.CallsStartingWith("State"), IsEmpty());
    }
}

// The write takes two scans: the first reads the device with a TDO buffer and the mask, the second
// shifts the merged value. Mask bits that are 1 take the TDI, the others keep what was read. With
// TDI 000F, mask 00F0 and AAAA read, the merge is (AAAA and FF0F) or (000F and 00F0), which is
// AA0A.
TEST_F(RunnerTest, ADataMaskedWriteMergesRightAlignedStreams)
{
    // A TDI shorter than the scan counts from its low end.
    ASSERT_EQ(LoadMain("SDR 16 TDI (0x0F) DMASK (0x00F0);"), 0);
    port.onScan = [](PortScan, int, BByteBuffer*, BByteBuffer* tdo, BByteBuffer*) {
        // The second scan passes no TDO ("TDO=-"), so the answer is filled in for the first scan
        // only.
        if (tdo != nullptr) {
            tdo->WriteData(0, static_cast<unsigned char>(0xAA));
            tdo->WriteData(1, static_cast<unsigned char>(0xAA));
        }
        return 0;
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.CallsStartingWith("SDRwDMASK"),
                ElementsAre("SDRwDMASK 16 TDI=0F TDO=0000 DMASK=00F0", "SDRwDMASK 16 TDI=AA0A TDO=- DMASK=-"));
    // A failed first scan writes nothing back.
    port.calls.clear();
    // With the first scan failing, the count of 1 proves that the merged scan is not sent: its
    // value would rest on data that was never read.
    port.scanResults = {1000};
    EXPECT_EQ(Run(), SvpRunner::kErrCable);
    EXPECT_EQ(port.CallsStartingWith("SDRwDMASK").size(), 1u);
}

// One row of the steering table: the operation to run, the two port flags set before the run, and
// the call expected ahead of the scan.
struct SteeringCase {
    const char* operation;
    bool tke;
    bool repeat;
    const char* tdoCall; // null: no steering call for the TDO
};

class TdoSteering : public RunnerTest, public ::testing::WithParamInterface<SteeringCase> {};

TEST_P(TdoSteering, FollowsTheOperationAndTheTkeState)
{
    // The script is the same for each case. Only the operation's name and the port flags change,
    // so they alone decide the steering call.
    AlgorithmText a;
    a.operations = std::string("\"") + GetParam().operation + "\" = { fnMain };";
    a.script = "function fnMain {\n SDR_VERIFY 8 TDI (0x00) TDO (FuseArray_TDI);\n}";
    ASSERT_EQ(Load(a), 0);
    SvpData data;
    AddField(data, "FuseArray_TDI", 8, {"11"});
    runner.SetExternalSVPData(&data);
    port.tke = GetParam().tke;
    port.tkeRepeat = GetParam().repeat;
    EXPECT_EQ(Run(GetParam().operation), 0);
    // The whole call list is compared, so an extra call fails the test as well. The closing
    // "EnableWriteData 0 0" is expected even where no steering call comes before the scan.
    std::vector<std::string> expected;
    if (GetParam().tdoCall != nullptr)
        expected.push_back(GetParam().tdoCall);
    expected.push_back("SDRVerify 8 TDI=00 TDO=11 MASK=-");
    expected.push_back("EnableWriteData 0 0");
    EXPECT_EQ(port.calls, expected);
}

// The programming operations and the verify-only ones get opposite second numbers. With TKE and
// repeat on, "Erase,Program,Verify" gives 2 1 and "Verify Only" 2 0; with TKE off it is 2 0
// against 2 1. With TKE on but no repeat, the first gives 0 0 and the second makes no call at all.
INSTANTIATE_TEST_SUITE_P(
    RunnerTest, TdoSteering,
    ::testing::Values(SteeringCase{"Erase,Program,Verify", true, true, "EnableWriteData 2 1"},
                      SteeringCase{"Erase,Program,Verify", true, false, "EnableWriteData 0 0"},
                      SteeringCase{"Erase,Program,Verify", false, false, "EnableWriteData 2 0"},
                      SteeringCase{"i2c epvs with encryption", false, false, "EnableWriteData 2 0"},
                      SteeringCase{"Slave SPI Background EPV with Flash Protect", true, true, "EnableWriteData 2 1"},
                      SteeringCase{"Verify Only", true, true, "EnableWriteData 2 0"},
                      SteeringCase{"Verify Only", true, false, nullptr},
                      SteeringCase{"Verify Only", false, false, "EnableWriteData 2 1"},
                      SteeringCase{"I2C Verify Only", false, false, "EnableWriteData 2 1"}));

TEST_F(RunnerTest, TdiSteeringNamesTheFuseArrayAndAddressOperands)
{
    // A recognised operand gives two calls, one before the scan and the 0 0 after it; any other
    // gives a single 0 0. In the TKE run FuseArray_TDI gives 1 1 and Address 3 1, while
    // EFuseArray_TDI counts as an ordinary operand although its name contains FuseArray_TDI.
    ASSERT_EQ(LoadMain("SDR 8 TDI (FuseArray_TDI[1]);\nSDR 8 TDI (Address[1]);\nSDR 8 TDI (EFuseArray_TDI[1]);\n"
                       "SDR 8 TDI (0x00);"),
              0);
    SvpData data;
    AddField(data, "FuseArray_TDI", 8, {"11"});
    AddField(data, "Address", 8, {"22"});
    AddField(data, "EFuseArray_TDI", 8, {"33"});
    runner.SetExternalSVPData(&data);
    port.tke = true;
    port.tkeRepeat = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.CallsStartingWith("Enable"),
                ElementsAre("EnableWriteData 1 1", "EnableWriteData 0 0", "EnableWriteData 3 1", "EnableWriteData 0 0",
                            "EnableWriteData 0 0", "EnableWriteData 0 0"));
    port.calls.clear();
    port.tke = false;
    // In the slim run EFuseArray_TDI is steered like FuseArray_TDI, so the list grows from six
    // calls to seven.
    port.slim = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.CallsStartingWith("Enable"),
                ElementsAre("EnableWriteData 1 1", "EnableWriteData 0 0", "EnableWriteData 3 1", "EnableWriteData 0 0",
                            "EnableWriteData 1 1", "EnableWriteData 0 0", "EnableWriteData 0 0"));
}

} // namespace
} // namespace runnertest
