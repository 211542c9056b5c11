// The authored algorithm of the simulated board's fuse-array device written
// as TKE: the TKE 12.1 file and the memory stream read back and played on
// the board, and the slim, slave-SPI and I2C file pairs read back.

#include <algorithm>

#include "algorithm/runner/tests/SimBoardTest.h"
#include "algorithm/runner/tests/TkePlayer.h"
#include "algorithm/tests/TkeDecode.h"

namespace runnertest {
namespace {

using svptest::Bytes;
using svptest::Embedded;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string Listing(const std::vector<std::string>& lines)
{
    // Every line ends in a newline, the last one too, so two lines "A" and "B" come out as
    // "A\nB\n" and an empty listing as an empty string. The tests stream the result into a failing
    // assertion, to show the whole decoded listing.
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

std::vector<std::string> Erased()
{
    // Eight rows with every bit one are what the tests expect to read from the device as long as
    // nothing has programmed it. The count matches the eight passes of the programming repeat.
    return std::vector<std::string>(8, "FFFFFFFF");
}

// The lines of the listing that start with the prefix (indent ignored).
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& listing, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : listing) {
        // A blank or empty line has no character other than a space, so the search returns npos.
        // Capping it at the line's size makes substr give an empty string, where npos itself would
        // throw.
        const std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        // Searching backwards from position 0 can only match at the very start, so a prefix
        // further along in the line does not count.
        if (text.rfind(prefix, 0) == 0)
            out.push_back(text);
    }
    return out;
}

class TkeOutputTest : public SimBoardTest {
protected:
    // Plays the listing on the board through a port of its own.
    PlayResult Play(const std::vector<std::string>& listing)
    {
        // The port that wrote the file takes no part here. Starting from an undefined state, the
        // listing has to work without anything the writing run left behind.
        SvpPort player;
        player.InitInterface(JTAG_1149_1);
        player.InitState(STATE_UNDEFINED);
        return PlayTkeListing(listing, player);
    }

    // The device state is fetched anew on each call and returned as a copy, so calls before and
    // after Play can be compared.
    std::vector<std::string> U3Rows() const { return U3()["fuseRows"].get<std::vector<std::string>>(); }
};

// The bool parameter is passed on as the compress argument of WriteTKE. The expectations are the
// same for both values, so compression must not change the decoded listing in anything checked
// here.
class TkeFileTest : public TkeOutputTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TkeFileTest, TheFileOfARunProgramsTheDeviceWhenPlayed)
{
    const bool compress = GetParam();
    const std::string file = program->dir.File("u3.tke");
    SvpPort port;
    Output tke;
    // The lambda holds the path by reference and hands out its c_str(), so the string has to
    // outlive the run. It does, as a local of the test body.
    tke.open = [&](SvpRunner& r) { return r.WriteTKE(1, file.c_str(), 100000, "SimFuse U3", compress, true, false); };
    tke.close = [](SvpRunner& r) { return r.WriteTKE(0, nullptr, 0, nullptr, false, false, false); };
    RunResult r = RunAlgorithmWith(port, *program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData(), tke);
    ASSERT_EQ(r.rc, 0) << r.error;
    // This also gives the last checks their weight: since the rows are still erased here,
    // programmed rows found after Play can only come from the played listing.
    EXPECT_EQ(U3Rows(), Erased()) << "writing the file drives nothing";

    const auto listing = svptest::DecodeTkeFile(svptest::ReadBytes(file));
    // An assertion rather than an expectation, since playing a listing that failed to decode would
    // say nothing about the file.
    ASSERT_THAT(listing, Not(Contains(StartsWith("ERROR")))) << Listing(listing);
    EXPECT_THAT(listing, Contains(StartsWith("COMMENT ! Program the fuse rows")));
    // The programming repeat is written once with its rows behind it; the
    // verify, whose rows stand inline, pass by pass.
    EXPECT_THAT(listing, Contains("REPEAT 8 {")) << Listing(listing);
    // The prefix "DATA 32 " is eight characters long, so "DATA 32 01234567" leaves "01234567".
    // Comparing whole vectors fixes the order and the number of rows, and a row written twice
    // would fail.
    std::vector<std::string> data;
    for (const std::string& line : LinesStartingWith(listing, "DATA 32 "))
        data.push_back(line.substr(8));
    EXPECT_EQ(data, svptest::FuseRows());
    for (const std::string& row : svptest::FuseRows())
        EXPECT_THAT(listing, Contains("SDR 32 TDI(00000000) TDO(" + row + ")"));

    const PlayResult played = Play(listing);
    ASSERT_EQ(played.rc, 0) << played.failure;
    EXPECT_EQ(U3Rows(), svptest::FuseRows());
    // Matching rows alone would not show how the sequence ended. The played listing must also
    // leave programming mode off and the programsLost counter at zero.
    EXPECT_EQ(U3()["programmingMode"], false);
    EXPECT_EQ(U3()["counters"]["programsLost"], 0);
}

// Bool() yields false and then true, so instance 0 is the plain file and instance 1 the compressed
// one.
INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, TkeFileTest, ::testing::Bool());

TEST_F(TkeOutputTest, AVerifyInTheFileFailsOnADeviceWhoseFusesDiffer)
{
    // A normal run puts the right rows into the device first, so that the readback fault set next
    // is what makes the verify fail.
    ASSERT_EQ(RunAlgorithm(*program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData()).rc, 0);
    board->Chain().Device(2).SetReadbackFault(true);
    const std::string file = program->dir.File("verify.tke");
    SvpPort port;
    Output tke;
    tke.open = [&](SvpRunner& r) { return r.WriteTKE(1, file.c_str(), 100000, nullptr, false, false, false); };
    tke.close = [](SvpRunner& r) { return r.WriteTKE(0, nullptr, 0, nullptr, false, false, false); };
    // Writing succeeds although the fault is already set, because the mismatch only shows when the
    // listing is played.
    ASSERT_EQ(RunAlgorithmWith(port, *program, SimFuseAlgorithm(), "Verify Only", FuseRowsData(), tke).rc, 0);

    const PlayResult played = Play(svptest::DecodeTkeFile(svptest::ReadBytes(file)));
    EXPECT_EQ(played.rc, kSvpFailed);
    // The failure text begins with the command that failed. It is the scan expecting 01234567, the
    // first row, so playing stops there.
    EXPECT_THAT(played.failure, StartsWith("SDR 32 TDI(00000000) TDO(01234567)"));
}

TEST_F(TkeOutputTest, TheMemoryStreamHoldsEveryPassOfARepeatAndProgramsTheDevice)
{
    SvpPort port;
    Output memory;
    memory.open = [](SvpRunner& r) { return r.WriteTKE(true, 4096); };
    memory.close = [](SvpRunner& r) { return r.WriteTKE(false, 0); };
    RunResult r = RunAlgorithmWith(port, *program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData(), memory);
    ASSERT_EQ(r.rc, 0) << r.error;
    // The loop below reads through this pointer, so a missing buffer has to end the test here.
    ASSERT_NE(port.GetTKEBuffer(), nullptr);
    Bytes stream;
    for (int i = 0; i < port.GetTKEBufferIndex(); ++i)
        stream.push_back(port.GetTKEBuffer()->ReadData(i));

    const auto listing = svptest::DecodeTkeMemory(stream);
    ASSERT_THAT(listing, Not(Contains(StartsWith("ERROR")))) << Listing(listing);
    // Contains compares whole lines, so each row must appear as a scan of its own with no TDO
    // part. In the file form the same rows stand in DATA lines behind a single repeat.
    for (const std::string& row : svptest::FuseRows())
        EXPECT_THAT(listing, Contains("SDR 32 TDI(" + row + ")")) << Listing(listing);
    const PlayResult played = Play(listing);
    ASSERT_EQ(played.rc, 0) << played.failure;
    EXPECT_EQ(U3Rows(), svptest::FuseRows());
}

// ---- the embedded pairs ----

struct EmbeddedCase {
    // Used as the suffix of the test name, so it must be unique among the cases and hold only
    // characters GoogleTest accepts there.
    const char* name;
    Embedded format;
    // The paths come in as arguments because the cases are built before any fixture, and with it
    // the program directory, exists.
    std::function<int(SvpRunner&, const char* algo, const char* data)> open;
    std::function<int(SvpRunner&)> close;
};

class EmbeddedPairTest : public TkeOutputTest, public ::testing::WithParamInterface<EmbeddedCase> {
protected:
    // The listing of the pair the operation writes.
    std::vector<std::string> Written(const char* operation)
    {
        const EmbeddedCase& c = GetParam();
        const std::string algo = program->dir.File("algo.bin");
        const std::string data = program->dir.File("data.bin");
        SvpPort port;
        Output pair;
        pair.open = [&](SvpRunner& r) { return c.open(r, algo.c_str(), data.c_str()); };
        pair.close = c.close;
        RunResult r = RunAlgorithmWith(port, *program, SimFuseAlgorithm(), operation, FuseRowsData(), pair);
        // ASSERT macros need a function returning void, so a failed run is recorded here and the
        // listing is still decoded and returned.
        EXPECT_EQ(r.rc, 0) << r.error;
        EXPECT_EQ(U3Rows(), Erased());
        return svptest::DecodeEmbedded(c.format, svptest::ReadBytes(algo), svptest::ReadBytes(data), 0,
                                       c.format == Embedded::SlaveSpi);
    }

    // The rows the listing reads from the data file, in order.
    static std::vector<std::string> DataRows(const std::vector<std::string>& listing)
    {
        std::vector<std::string> rows;
        for (const std::string& line : listing)
            for (size_t at = line.find("(data:"); at != std::string::npos; at = line.find("(data:", at + 1))
                rows.push_back(line.substr(at + 6, line.find(')', at) - at - 6));
        return rows;
    }
};

TEST_P(EmbeddedPairTest, AVerifyReadsEveryFuseRowFromTheDataFile)
{
    const auto listing = Written("Verify Only");
    ASSERT_THAT(listing, Not(Contains(StartsWith("ERROR")))) << Listing(listing);
    EXPECT_EQ(listing.back(), "END");
    EXPECT_EQ(DataRows(listing), svptest::FuseRows()) << Listing(listing);
}

// The algorithm file holds the body once; the data file the row of every
// pass, each pass taking the next.
TEST_P(EmbeddedPairTest, TheProgrammingRepeatIsWrittenOnceAndTakesTheNextRowOnEachPass)
{
    const auto listing = Written("Erase,Program,Verify");
    // Only the start of the line is compared, so whatever follows the count does not matter. Both
    // searches below begin at this line and so skip earlier passes or repeats.
    const auto begin = std::find_if(listing.begin(), listing.end(),
                                    [](const std::string& line) { return line.rfind("REPEAT 8", 0) == 0; });
    const auto second = std::find(begin, listing.end(), "PASS 2");
    const auto end = std::find(begin, listing.end(), "ENDREPEAT");
    // These two assertions guard the ranges built below. With no repeat found, all three iterators
    // equal listing.end() and the first one fails; with no "PASS 2" inside this repeat, second is
    // not before end and the other fails.
    ASSERT_NE(end, listing.end()) << Listing(listing);
    ASSERT_LT(second, end) << Listing(listing);
    EXPECT_THAT(std::vector<std::string>(listing.begin(), end), Not(Contains(StartsWith("ERROR"))));
    // Everything before the "PASS 2" marker belongs to the first pass, which must take one row and
    // no more.
    EXPECT_EQ(DataRows(std::vector<std::string>(begin, second)), std::vector<std::string>{"01234567"});
    EXPECT_EQ(DataRows(std::vector<std::string>(begin, end)), svptest::FuseRows()) << Listing(listing);
    // The first pass follows the REPEAT line without a marker, so eight passes give seven markers,
    // PASS 2 to PASS 8.
    EXPECT_EQ(std::count_if(begin, end, [](const std::string& line) { return line.rfind("PASS ", 0) == 0; }), 7);
}

// Each form pairs an opening call, with 1 and both paths, with a closing call of the same writer,
// with 0 and null paths. A new form needs only another entry here, and both tests above then run
// on it.
INSTANTIATE_TEST_SUITE_P(
    Forms, EmbeddedPairTest,
    ::testing::Values(
        EmbeddedCase{
            "Slim", Embedded::Slim,
            [](SvpRunner& r, const char* a, const char* d) { return r.WriteSlimTKE(1, false, a, d, nullptr, false); },
            [](SvpRunner& r) { return r.WriteSlimTKE(0, false, nullptr, nullptr, nullptr, false); }},
        EmbeddedCase{
            "SlaveSpi", Embedded::SlaveSpi,
            [](SvpRunner& r, const char* a, const char* d) {
                return r.WriteSSPITKE(1, false, a, d, nullptr, false, false, nullptr);
            },
            [](SvpRunner& r) { return r.WriteSSPITKE(0, false, nullptr, nullptr, nullptr, false, false, nullptr); }},
        EmbeddedCase{
            "I2C", Embedded::I2C,
            [](SvpRunner& r, const char* a, const char* d) {
                return r.WriteI2CTKE(1, false, a, d, nullptr, false, false, nullptr);
            },
            [](SvpRunner& r) { return r.WriteI2CTKE(0, false, nullptr, nullptr, nullptr, false, false, nullptr); }}),
    [](const ::testing::TestParamInfo<EmbeddedCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace runnertest
