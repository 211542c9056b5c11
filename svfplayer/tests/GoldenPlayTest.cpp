// What the player does, against goldens recorded from the reference build:
// every call it makes on its port, its result, line, messages and log, for
// a corpus of statements; and every register write on the "SIM" cable for
// the shared SVF files and a few texts. A faster reader or scan must leave
// all of it as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/WholeFile.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/StatementReader.h"
#include "svfplayer/SvfPlayer.h"
#include "svfplayer/tests/GoldenFile.h"

namespace {

using svfplayer::PlayOptions;
using svfplayer::ShiftRequest;
using svfplayer::SvfPlayer;

// The golden tests in this file share this one text file, so their names start with "play.",
// "many." or "sim." to stay apart. Recording loads the old values first and writes the whole set
// back, so a name that is no longer checked stays in the file until it is removed by hand.
std::string GoldenPath()
{
    return std::string(TARKON_SOURCE_DIR) + "/svfplayer/tests/data/golden_plays.txt";
}

// Writes down every call; a shift reads back what it shifted in.
class RecordingPort : public svfplayer::PlayerPort {
public:
    void SetPins(uint8_t mask, int level) override { Put("P", mask, level); }
    // Calls without arguments leave a bare letter, while those with arguments end in ";", so two
    // different sequences of calls do not run together into the same text.
    void TckPulse() override { calls += "T"; }
    void ClockN(int count) override { Put("C", count); }
    void WaitMs(int ms) override { Put("W", ms); }
    void WalkTms(const uint8_t* tms, int count) override
    {
        // One character per TMS bit, in the order clocked: the steps 1, 0, 0 become "M100;".
        calls += "M";
        for (int i = 0; i < count; ++i)
            calls += tms[i] ? '1' : '0';
        calls += ';';
    }
    void Shift(const ShiftRequest& r) override
    {
        // The flags go into one number: a data body of 8 bits that leaves the shift state on its
        // last bit and wants its input back gives 1 | 2 | 8, so "S8,11;".
        Put("S", r.bits, (r.exitOnLast ? 1 : 0) | (r.body ? 2 : 0) | (r.ir ? 4 : 0) | (r.received ? 8 : 0));
        // Rounded up to whole bytes: 12 bits take (12 + 7) / 8 = 2 bytes.
        const std::size_t bytes = static_cast<std::size_t>(r.bits + 7) / 8;
        Bytes(r.tdi, bytes);
        Bytes(r.expected, bytes);
        Bytes(r.mask, bytes);
        // The echo makes the compare results predictable: TDI (1234) against TDO (1235) differs in
        // one bit and fails, unless a mask leaves that bit out as FFFE does. A scan without TDI
        // reads back as all ones.
        if (r.received)
            for (std::size_t i = 0; i < bytes; ++i)
                r.received[i] = r.tdi ? r.tdi[i] : 0xFF;
    }
    void ExitToPause() override { calls += "X"; }
    void SetFrequency(float kHz) override
    {
        // The base class gets the frequency too, as this override would otherwise keep it from
        // whatever PlayerPort does with it.
        PlayerPort::SetFrequency(kHz);
        calls += "F" + std::to_string(kHz) + ";";
    }
    void Flush() override { calls += "U"; }
    void Comment(const char* text) override { calls += std::string("N") + text + ";"; }
    void SetProg(int level) override { Put("G", level); }
    void DeclareIdle() override { calls += "D"; }

    std::string calls;

private:
    // The second number is written even when the call has only one, so ClockN(5) reads "C5,0;".
    void Put(const char* what, long long a, long long b = 0)
    {
        calls += what + std::to_string(a) + "," + std::to_string(b) + ";";
    }
    // Two hex digits a byte, high half first. A null buffer becomes "-" and one of no bytes a lone
    // ";", so the record tells a missing TDI, TDO or mask from an empty one.
    void Bytes(const uint8_t* b, std::size_t n)
    {
        static const char digits[] = "0123456789ABCDEF";
        if (!b) {
            calls += "-";
            return;
        }
        // The spare bit positions of the last byte are no part of a scan.
        for (std::size_t i = 0; i < n; ++i) {
            calls += digits[b[i] >> 4];
            calls += digits[b[i] & 15];
        }
        calls += ';';
    }
};

// Collects log text, messages and message boxes in a single string, the latter two marked "[M]"
// and "[B]", so the digest also covers the order in which they came and which way each was sent.
class LogHost : public svfplayer::PlayerHost {
public:
    // The log counts as open throughout, so text that depends on an open log is part of the record
    // as well.
    bool LogOpen() const override { return true; }
    void Log(const std::string& text) override { log += text; }
    void Message(const std::string& text) override { log += "[M]" + text; }
    void MessageBox(const std::string& text) override { log += "[B]" + text; }
    std::string log;
};

// The pointers own nothing, so the strings must outlive the case. The name becomes part of a
// golden's name and must hold no space, since GoldenFile splits a line at its first one. The
// vendor must not be null: an empty one leaves the default of PlayOptions in place.
struct PlayCase {
    const char* name;
    const char* text;
    const char* vendor;
    bool continueOnError;
};

// Statements of every kind, good and bad; the port echoes TDI, so a TDO
// that differs from the TDI fails.
const PlayCase kPlays[] = {
    {"idcodes", "SIR 22 TDI (010101) TDO (010101) MASK (030303);\nSDR 96 TDI (0) TDO (0);\n", "", false},
    {"mismatch_line3", "SIR 8 TDI (01);\n\nSDR 16 TDI (1234) TDO (1235);\n", "", false},
    {"mismatch_masked", "SDR 16 TDI (1234) TDO (1235) MASK (FFFE);\nSDR 16 TDO (1234);\n", "", false},
    {"continue_reports", "SDR 16 TDI (1234) TDO (0000);\nSIR 8 TDI (01) TDO (FE);\nSDR 8 TDI (5) TDO (5);\n", "",
     true},
    {"xilinx_retries", "SDR 8 TDI (A5) TDO (5A);\n", "XILINX", false},
    {"headers", "HIR 8 TDI (FF); TIR 6; HDR 1; TDR 3 TDI (5);\nSIR 8 TDI (03);\nSDR 32 TDI (CAFE0001) TDO (CAFE0001);\n",
     "", false},
    {"caller_less_padding", "HIR 0; TIR 0; HDR 0; TDR 0;\nSDR 4 TDI (A);\n", "", true},
    {"last_tdi_and_mask", "SDR 12 TDI (ABC) MASK (F0F);\nSDR 12 TDO (ABC);\nSDR 12 TDO (A0C);\nSDR 13 TDO (0);\n",
     "", false},
    {"no_tdi_other_length", "SDR 12 TDI (ABC);\nSDR 8 TDO (00);\n", "", false},
    {"smask_and_states",
     "ENDDR DRPAUSE; ENDIR IRPAUSE;\nSDR 8 TDI (11) SMASK (FF);\nSIR 4 TDI (3);\nENDDR RESET; SDR 8 TDI (2);\n"
     "STATE DRPAUSE IDLE;\nSTATE IRPAUSE; STATE DRPAUSE; STATE RESET IDLE;\n",
     "", false},
    {"state_not_stable", "STATE DRSELECT;\n", "", false},
    {"state_unknown", "STATE NOWHERE;\n", "", false},
    {"runtests",
     "RUNTEST 100 TCK;\nRUNTEST IDLE 10 TCK 1.0E-3 SEC;\nRUNTEST DRPAUSE 5 TCK ENDSTATE IDLE;\n"
     "RUNTEST 2000 TCK;\nRUNTEST 1E-2 SEC;\nRUNTEST IDLE 3 TCK MAXIMUM 1 SEC ENDSTATE DRPAUSE;\nRUNTEST 3E-3 SEC;\n",
     "", false},
    {"runtests_vendor", "RUNTEST 2000 TCK;\nRUNTEST IDLE 1E-3 SEC;\nRUNTEST 2E-3 SEC;\n", "ALTERA", false},
    {"frequency_trst_qoren",
     "FREQUENCY 1.0E+05 HZ;\nTRST ON;\nTRST OFF;\nTRST Z;\nQOREN HIGH;\nQOREN OFF;\nRUNTEST 2000 TCK;\n"
     "FREQUENCY;\nRUNTEST 2000 TCK;\n",
     "", false},
    {"qoren_bad", "QOREN MAYBE;\n", "", false},
    {"loop_passes", "LOOP 4;\nSDR 8 TDI (01) TDO (02);\nRUNTEST 10 TCK;\nSDR 8 TDI (03) TDO (03);\nENDLOOP;\n", "",
     false},
    {"loop_fails", "LOOP 3;\nSDR 8 TDI (01) TDO (02);\nENDLOOP;\nSDR 8 TDI (0);\n", "", false},
    {"loop_nested", "LOOP 2;\nLOOP 2;\nENDLOOP;\n", "", false},
    {"loop_unclosed", "LOOP 2;\nSDR 8 TDI (01) TDO (01);\n", "", false},
    {"endloop_alone", "ENDLOOP;\n", "", false},
    {"lsdr",
     "LCOUNT 3;\nLDELAY IDLE 4 TCK 1.0E-3 SEC;\nSDR 8 TDI (0F);\nLSDR 8 TDI (01) TDO (02);\n"
     "LCOUNT 2;\nLDELAY DRPAUSE 2 TCK;\nLSDR 8 TDI (07) TDO (07);\n",
     "", false},
    {"lsdr_continue", "LCOUNT 2;\nLDELAY 3 TCK;\nLSDR 8 TDI (01) TDO (02);\n", "", true},
    {"comments_and_line_ends",
     "! a comment\r\n// another one\r\nSDR 8\r\n  TDI (A\r\n5) ! inside\r\n TDO (A5);\r\n\r\nSIR 4 TDI (F)//x\r\n;\r\n",
     "", false},
    {"hex_with_other_characters", "SDR 24 TDI (12_34 5\t6) TDO (123456);\nSDR 8 TDI (0x1F);\n", "", false},
    {"hex_set_bit_beyond", "SDR 5 TDI (3F);\n", "", false},
    {"hex_zero_digits_beyond", "SDR 5 TDI (001F) TDO (1F);\nSDR 4 TDI (00000000000F);\n", "", false},
    {"hex_lower_case", "sdr 16 tdi (abcd) tdo (ABCD) mask (ffff);\n", "", false},
    {"zero_length", "SDR 0 TDI (0);\n", "", false},
    {"negative_header", "HDR -2;\n", "", false},
    {"length_too_long", "SDR 99999999999 TDI (0);\n", "", false},
    {"length_garbage", "SDR 8x TDI (1);\nSDR x8 TDI (1);\n", "", false},
    {"truncated", "SDR 8 TDI (1", "", false},
    {"truncated_word", "SDR 8 TDI (1) TDO (1)", "", false},
    {"quoted", "SOURCE PROMFILE \"\";\nPIOMAP (IN A);\nPIO (H);\n", "", false},
    {"dmask_in_sir", "SIR 8 TDI (1) DMASK (1);\n", "", false},
    {"dmask_read_modify_write", "SDR 8 TDI (F0) DMASK (0F);\nSDR 8 TDI (F0) TDO (00) DMASK (0F);\n", "", false},
    {"lvds", "LVDS 2 (1:2, 3:4);\nSDR 8 TDI (AA) TDO (00) DMASK (F0);\nLVDS 1 (1:2, 3:4);\n", "", false},
    {"prombuff", "SOURCE PROMBUFF 18 (0102030405060708090A0B0C0D0E0F101112);\n"
     "SDR 160 TDI (0) DMASK (FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0000);\n",
     "", false},
    {"cmask_crc", "SDR 16 TDI (1234) TDO (1234) CMASK (FF00);\nSDR 16 TDI (5678) TDO (5678) CMASK (00FF);\n", "",
     false},
    {"rmask", "SDR 8 TDI (12) TDO (12) RMASK (0F);\n", "", false},
    {"semicolons_only", ";;\n;\n", "", false},
    {"unknown_words", "PIOMAP (IN A); FOO BAR; SDR 4 TDI (1);\n", "", false},
    {"empty", "", "", false},
};

// Hands the text on a few bytes at a time (`pieces` lengths in turn), and
// fails after `failAt` bytes when that is given.
class PieceSource : public svfplayer::TextSource {
public:
    // The text is only viewed and must outlive the source. `pieces` must not be empty, because its
    // size is the divisor in Read, and should hold no zero: that would return 0 with text still
    // left, just as at the end.
    PieceSource(std::string_view text, std::vector<std::size_t> pieces, long long failAt = -1)
        : m_text(text), m_pieces(std::move(pieces)), m_failAt(failAt)
    {
    }
    long long Read(char* to, std::size_t size) override
    {
        // Checked before anything is copied, so once the position reaches m_failAt this read and
        // those after it return -1. The default of -1 turns this off.
        if (m_failAt >= 0 && static_cast<long long>(m_at) >= m_failAt)
            return -1;
        // The shortest of what the caller has room for, the next piece and the rest of the text.
        // The pieces go round: {3, 1, 7} allows 3, 1, 7, then 3 again. At the end of the text n is
        // 0.
        std::size_t n = std::min({size, m_pieces[m_next++ % m_pieces.size()], m_text.size() - m_at});
        // Cuts the read so that the failure falls on the exact byte. The subtraction cannot wrap,
        // as the check above has returned already when m_at is at or past m_failAt.
        if (m_failAt >= 0)
            n = std::min(n, static_cast<std::size_t>(m_failAt) - m_at);
        std::copy_n(m_text.data() + m_at, n, to);
        m_at += n;
        return static_cast<long long>(n);
    }

private:
    std::string_view m_text;
    std::vector<std::size_t> m_pieces;
    long long m_failAt;
    std::size_t m_at = 0;
    std::size_t m_next = 0;
};

// A class of its own, so that progress stays out of the plays compared with goldens and enters
// only those that ask for it.
class ProgressHost : public LogHost {
public:
    void Progress(std::size_t read, std::size_t total) override
    {
        log += "[P" + std::to_string(read) + "/" + std::to_string(total) + "]";
    }
};

// The record of a play: of the whole text, or read through `source`; with
// the progress in the log where `progress` is set.
std::string PlayRecord(const PlayCase& c, const svfplayer::Flavour& flavour, svfplayer::TextSource* source = nullptr,
                       bool vectors = false, bool progress = false)
{
    // Fresh for each play, so records start empty, and declared before the player so that they
    // outlive it.
    RecordingPort port;
    ProgressHost withProgress;
    LogHost plain;
    // Both operands are lvalues and one type derives from the other, so this binds to the object
    // itself: nothing is copied or sliced, and Progress still reaches ProgressHost.
    LogHost& host = progress ? withProgress : plain;
    SvfPlayer player(port, host, flavour);
    PlayOptions o;
    if (*c.vendor)
        o.vendor = c.vendor;
    o.continueOnError = c.continueOnError;
    o.vectorMode = vectors;
    const std::string_view text = c.text;
    // The entry that reads from a source is told the total length separately, since a source
    // cannot say how much is to come; that is the total the progress is reported against in the
    // comparison of the two entries.
    const int r = source ? player.Play(*source, text.size(), o) : player.Play(text, o);
    // Error text, log and port calls get a digest each, so a mismatch shows which of them changed.
    // Digests also keep line feeds out of the value, as GoldenFile::Check demands; the spaces do
    // no harm, since only the first one on a line separates the name.
    return std::to_string(r) + " " + std::to_string(player.LineNumber()) + " " +
           std::to_string(player.CompareFailed()) + " " + std::to_string(player.DataCrcRequested()) + ":" +
           std::to_string(player.DataCrc()) + " " + goldens::Digest(player.ErrorText()) + " " +
           goldens::Digest(host.log) + " " + goldens::Digest(port.calls);
}

// Plays each statement text under three flavours and checks it under a name such as
// "play.tarkon.idcodes". Two cases of the same name would overwrite each other when recording, so
// names in kPlays must be unique.
TEST(SvfPlayerGoldens, EveryCallResultAndLogAsRecorded)
{
    // Must live until the last Check, as its destructor is what writes the file when recording.
    goldens::GoldenFile golden(GoldenPath());
    const struct {
        const char* name;
        svfplayer::Flavour flavour;
    } flavours[] = {{"tarkon", svfplayer::TarkonFlavour()},
                    {"stepper", svfplayer::SvfStepperFlavour()},
                    {"vecscript", svfplayer::VecScriptFlavour()}};
    for (const auto& f : flavours)
        for (const PlayCase& c : kPlays)
            golden.Check(std::string("play.") + f.name + "." + c.name, PlayRecord(c, f.flavour));
}

// A text read in blocks plays as the whole text does, whatever the pieces
// a read brings: the same calls, results, lines, comments and progress.
TEST(SvfPlayerBlocks, ATextReadInPiecesPlaysAsTheWholeText)
{
    // Single bytes cut the text at every possible place, {3, 1, 7} cuts it unevenly, and 1 << 20
    // is longer than any text of kPlays, so there only the size the reader asks for limits a read.
    const std::vector<std::vector<std::size_t>> pieceSets = {{1}, {3, 1, 7}, {64}, {1 << 20}};
    for (const PlayCase& c : kPlays)
        for (bool vectors : {false, true})
            for (const auto& pieces : pieceSets) {
                SCOPED_TRACE(std::string(c.name) + (vectors ? " vectors" : "") + " pieces of " +
                             std::to_string(pieces[0]));
                // Made anew for each play, because a source keeps its position and would be at its
                // end after the first.
                PieceSource source(c.text, pieces);
                // Neither side comes from the golden file: the whole-text play is the reference.
                // Both log progress, so the reports must agree in number, order and values.
                EXPECT_EQ(PlayRecord(c, svfplayer::TarkonFlavour(), &source, vectors, true),
                          PlayRecord(c, svfplayer::TarkonFlavour(), nullptr, vectors, true));
            }
}

TEST(SvfPlayerBlocks, ASourceThatFailsEndsThePlay)
{
    const char* text = "SDR 8 TDI (01);\nSDR 8 TDI (02);\nSDR 8 TDI (03);\n";
    RecordingPort port;
    LogHost host;
    SvfPlayer player(port, host);
    // Each statement takes 16 bytes with its line feed, so a failure after 20 bytes comes four
    // bytes into the second one. With pieces of 5, four reads succeed and the fifth returns -1.
    PieceSource source(text, {5}, 20);
    EXPECT_EQ(player.Play(source, std::strlen(text), PlayOptions{}), svfplayer::kPlayFailed);
    EXPECT_EQ(player.ErrorText(), "The file could not be read to its end.");
    // The first statement played and its line is the last reached; the
    // second was cut by the failure.
    EXPECT_EQ(player.LineNumber(), 1);
    // Shift is the call marked with an S and hex digits contain none, so the count is the number
    // of scans. The text of a Comment call could add to it, but this input has no comments.
    EXPECT_EQ(std::count(port.calls.begin(), port.calls.end(), 'S'), 1) << port.calls;
}

// A comment line far longer than a block, between statements or after
// one, is passed without being held: every read asks for one block, and the
// statements around it and their lines come out as written.
TEST(SvfPlayerBlocks, ALongCommentIsSkippedWithoutBeingKept)
{
    // Serves the text in as large parts as asked for and remembers the largest request, which
    // shows whether the reader enlarged its buffer to hold a comment.
    class Source : public svfplayer::TextSource {
    public:
        explicit Source(std::string text) : m_text(std::move(text)) {}
        long long Read(char* to, std::size_t size) override
        {
            // Notes the size asked for, not the bytes returned, so a short read at the end of the
            // text does not hide a large request.
            largest = std::max(largest, size);
            const std::size_t n = std::min(size, m_text.size() - m_at);
            std::copy_n(m_text.data() + m_at, n, to);
            m_at += n;
            return static_cast<long long>(n);
        }
        std::size_t largest = 0;

    private:
        std::string m_text;
        std::size_t m_at = 0;
    };
    const std::string comment(8 * svfplayer::kReadBlockBytes, 'c');
    // The third opener puts a statement on the same line before the comment, to show that skipping
    // the rest of the line does not lose it.
    for (const char* opener : {"!", "//", "SIR 8 TDI (01); !"}) {
        SCOPED_TRACE(opener);
        Source source("SDR 8 TDI (01);\n" + std::string(opener) + comment + "\r\nSDR 8 TDI (02);\n" + opener +
                      comment);
        svfplayer::StatementReader reader(source, nullptr);
        svfplayer::Statement s;
        std::vector<std::string> read;
        int got;
        while ((got = reader.Next(s)) == svfplayer::StatementReader::kStatement)
            read.push_back(std::string(s.Keyword()) + " " + std::string(s.Word(s.Size() - 1)) + "@" +
                           std::to_string(reader.Line()));
        EXPECT_EQ(got, svfplayer::StatementReader::kEnd);
        const std::vector<std::string> expected =
            std::string(opener)[0] == 'S'
                ? std::vector<std::string>{"SDR 01@1", "SIR 01@2", "SDR 02@3", "SIR 01@4"}
                : std::vector<std::string>{"SDR 01@1", "SDR 02@3"};
        EXPECT_EQ(read, expected);
        EXPECT_EQ(source.largest, svfplayer::kReadBlockBytes);
    }
}

// Takes the bits of each scan's body.
class BodyPort : public svfplayer::NullPort {
public:
    void Shift(const ShiftRequest& r) override
    {
        // Scans that are not a body, such as padding, leave the bits alone, and a later body
        // replaces an earlier one. A body must come with TDI here, as r.tdi is read without a
        // check; the test below gives one in every statement.
        if (r.body)
            bits.assign(r.tdi, r.tdi + (r.bits + 7) / 8);
        NullPort::Shift(r);
    }
    std::vector<uint8_t> bits;
};

// A value read a digit at a time from its end, other characters passed
// over: the bits, or none when a set bit lies beyond the length.
std::optional<std::vector<uint8_t>> DigitByDigit(const std::string& value, int n)
{
    // Rounded up to whole bytes and zeroed, so the loop only has to set bits.
    std::vector<uint8_t> bits(static_cast<std::size_t>(n + 7) / 8, 0);
    int k = 0;
    // Goes from the last character to the first, as the last digit holds the lowest bits. Testing
    // before the decrement lets the unsigned index reach 0 without wrapping, and an empty value
    // skips the loop.
    for (std::size_t at = value.size(); at-- > 0;) {
        const char c = value[at];
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        // A passed-over character does not advance k, so "A \n5" has the same bits as "A5".
        if (v < 0)
            continue;
        for (int b = 0; b < 4; ++b) {
            if (!(v >> b & 1))
                continue;
            const int bit = 4 * k + b;
            // Only a set bit is refused, so leading zeros may run past the length: with n = 5,
            // "001F" is accepted, while "3F" has bit 5 set and gives none.
            if (bit >= n)
                return std::nullopt;
            // Bit 0 of the value goes to the top of the first byte: "01" with 8 bits becomes 0x80,
            // and "1234" with 16 bits starts with 0x2C.
            bits[static_cast<std::size_t>(bit / 8)] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        }
        ++k;
    }
    return bits;
}

// Values of every length and mixture (digits in both cases, blanks and
// line ends among them, leading zeros, bits beyond the length) convert as
// reading them a digit at a time does; a character that is no digit, or a
// value without one, fails the statement.
TEST(SvfPlayerHex, ValuesConvertAsDigitByDigitReading)
{
    // The fixed seed and the plain remainders, in place of the library's distributions, give the
    // same values on every platform, which the limits on the counts at the end rely on.
    std::mt19937 rng(17);
    const std::string digits = "0123456789abcdefABCDEF";
    // With bytes that are digits but for their top bit.
    const std::string foreignBytes = "_xgZ\xC6\xB0";
    const std::string others = " \t\r\n" + foreignBytes;
    int refused = 0;
    int foreign = 0;
    int empty = 0;
    for (int round = 0; round < 3000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 150);
        std::string value;
        // From no digit at all up to five more than the length needs: n = 1 needs one digit and
        // gets 0 to 6. The surplus produces values that are too long as well as ones with harmless
        // leading zeros.
        const int length = static_cast<int>(rng() % ((n + 3) / 4 + 6));
        for (int i = 0; i < length; ++i) {
            // The extra character goes before a digit and never replaces one, so a value lacks
            // digits only when `length` is 0.
            if (rng() % 12 == 0)
                value += others[rng() % others.size()];
            // Extra zeros make it more likely that a value with too many digits still fits its
            // length.
            value += rng() % 5 == 0 ? '0' : digits[rng() % digits.size()];
        }
        BodyPort port;
        svfplayer::PlayerHost host;
        SvfPlayer player(port, host);
        const int r = player.Play("SDR " + std::to_string(n) + " TDI (" + value + ");", PlayOptions{});
        const auto expected = DigitByDigit(value, n);
        SCOPED_TRACE(std::to_string(n) + " bits: " + value);
        // This has to come first: DigitByDigit passes over foreign characters and may well return
        // bits, but the player must refuse the statement. It also settles which error is expected
        // when the value is too long besides.
        if (value.find_first_of(foreignBytes) != std::string::npos) {
            ++foreign;
            EXPECT_EQ(r, svfplayer::kPlayFailed);
            EXPECT_NE(player.ErrorText().find("\" is not a hexadecimal digit."), std::string::npos)
                << player.ErrorText();
            continue;
        }
        // DigitByDigit returns all zeros for a value without digits, so this case too must be
        // taken out before its result is used.
        if (value.find_first_of(digits) == std::string::npos) {
            ++empty;
            EXPECT_EQ(r, svfplayer::kPlayFailed);
            EXPECT_EQ(player.ErrorText(), "SDR TDI: the value holds no digit.");
            continue;
        }
        if (!expected) {
            ++refused;
            EXPECT_EQ(r, svfplayer::kPlayFailed);
            EXPECT_EQ(player.ErrorText(), "The data is longer than its length.");
            continue;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(port.bits, *expected);
    }
    // These limits keep each branch in use if the generator is changed. The last one leaves more
    // than 100 of the 3000 rounds for values that convert.
    EXPECT_GT(refused, 100);
    EXPECT_GT(foreign, 100);
    EXPECT_GT(empty, 10);
    EXPECT_LT(refused + foreign + empty, 2900);
}

// Long scans with TDI, TDO and MASK, a few failing: the reader and the hex
// conversion over many statements.
TEST(SvfPlayerGoldens, ManyScansAsRecorded)
{
    goldens::GoldenFile golden(GoldenPath());
    // Lengths on and off digit and byte boundaries, then long ones; 64 and 65 lie on either side
    // of a 64-bit word.
    for (int bits : {1, 7, 64, 65, 1000, 16384}) {
        std::string text = "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\n";
        for (int i = 0; i < 40; ++i) {
            std::string tdi;
            // The first digit is kept within the bits left over, so the value never exceeds its
            // length: 7 bits take two digits, the first below 1 << 3 = 8, and 65 bits take 17, the
            // first 0 or 1.
            for (int d = 0; d < (bits + 3) / 4; ++d)
                tdi += "0123456789ABCDEF"[(i * 7 + d * 3) % (d == 0 && bits % 4 ? 1 << (bits % 4) : 16)];
            std::string tdo = tdi;
            // Hits i = 12, 25 and 38. The port echoes TDI, so another last digit in TDO makes the
            // compare fail. A one-bit value only changes between 0 and 1 and stays within its
            // length.
            if (i % 13 == 12)
                tdo[tdo.size() - 1] = tdo.back() == '0' ? '1' : '0';
            std::string mask(tdi.size(), 'F');
            // The top mask digit covers just the remaining bits: 1, 3 or 7 for a remainder of 1, 2
            // or 3. Index 0 is not reached, because a length divisible by 4 keeps its F.
            if (bits % 4)
                mask[0] = "0137"[bits % 4];
            text += "SDR " + std::to_string(bits) + " TDI (" + tdi + ")\n TDO (" + tdo + ")" +
                    (i % 2 ? " MASK (" + mask + ")" : std::string()) + ";\n";
        }
        for (bool carryOn : {false, true}) {
            // The case only points into `text`, which must stay unchanged until PlayRecord
            // returns. The golden's name is built from the length, as in "many.65.continue", and
            // not from "many" here.
            const PlayCase c = {"many", text.c_str(), "", carryOn};
            golden.Check("many." + std::to_string(bits) + (carryOn ? ".continue" : ""),
                         PlayRecord(c, svfplayer::TarkonFlavour()));
        }
    }
}

// Every register write of the cable, on the simulated board, from a fresh
// cable engine and port whatever ran before in the process.
class SimGoldens : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
    }
    void TearDown() override
    {
        // The cable is set first, while board and engine still exist; then the board is withdrawn
        // and the engine destroyed. The gate is reset last, so that the next test starts from its
        // initial state.
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        m_engine.reset();
        platform::LptGateReset();
    }
    // Loads a new board on each call, so nothing of an earlier one carries over. It returns a bool
    // because ASSERT macros work only in functions returning void; callers wrap the call in
    // ASSERT_TRUE to stop there.
    bool UseBoardFile(const std::string& relative)
    {
        std::string error;
        board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/" + relative, error);
        EXPECT_TRUE(board) << error;
        if (!board)
            return false;
        // The board is in place before the "SIM" cable is selected, so the cable finds this one
        // and not its predecessor.
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
        return true;
    }
    std::string Play(const std::string& text, PlayOptions options = PlayOptions{})
    {
        CInterface cable;
        std::shared_ptr<sim::SimParallelPort> lpt = sim::AttachedPort();
        EXPECT_TRUE(lpt);
        if (!lpt)
            return "";
        // Logging starts once the cable object exists and stops before it is destroyed, so writes
        // made by its constructor or destructor are not in the record, only those from setting up
        // the port and player and from the play.
        lpt->ClearWriteLog();
        lpt->SetWriteLog(true);
        svfplayer::CablePort port(cable);
        LogHost host;
        SvfPlayer player(port, host);
        const int r = player.Play(text, options);
        lpt->SetWriteLog(false);
        std::string writes;
        // Two bytes for each write, register then value, so the digest covers the order too, and
        // half the size is the number of writes reported below.
        writes.reserve(lpt->WriteLog().size() * 2);
        for (const auto& w : lpt->WriteLog()) {
            writes += static_cast<char>(w.reg);
            writes += static_cast<char>(w.value);
        }
        lpt->ClearWriteLog();
        // The count of writes stands beside the digest in plain form, so a mismatch shows at once
        // whether writes were added or lost or only changed.
        return std::to_string(r) + " " + std::to_string(player.LineNumber()) + " " +
               std::to_string(player.CompareFailed()) + " " + goldens::Digest(host.log) + " " +
               std::to_string(writes.size() / 2) + " " + goldens::Digest(writes);
    }

    std::shared_ptr<sim::SimBoard> board;

private:
    // Held by pointer so that SetUp can create it and TearDown can destroy it at a set point,
    // between withdrawing the board and resetting the gate.
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

TEST_F(SimGoldens, SharedFilesWriteTheCableAsRecorded)
{
    goldens::GoldenFile golden(GoldenPath());
    for (const char* name : {"xc2c256_erase_ise142.svf", "xc2c256_ise142.svf"}) {
        std::string text;
        // A missing file skips the rest of the test, the second file included. When recording, the
        // goldens already read are still written back, so a skip loses none.
        if (bkit::ReadRegularFile(std::string(TARKON_TESTDATA_DIR) + "/svf/" + name, text, 1 << 24) !=
            bkit::WholeFile::kRead)
            GTEST_SKIP() << "shared SVF files absent";
        ASSERT_TRUE(UseBoardFile("sim/boards/svf_ir8.json"));
        golden.Check(std::string("sim.") + name, Play(text));
        PlayOptions o;
        o.continueOnError = true;
        // Plays on the board as the first play left it, not on a fresh one, so the order of these
        // two checks belongs to what is recorded.
        golden.Check(std::string("sim.") + name + ".continue", Play(text, o));
    }
}

TEST_F(SimGoldens, TextsWriteTheCableAsRecorded)
{
    goldens::GoldenFile golden(GoldenPath());
    for (const char* name : {"trst_reset.svf", "runtest_pause.svf"}) {
        std::string text;
        // These files belong to the source tree, so a missing one is a failure and not a reason to
        // skip.
        ASSERT_EQ(bkit::ReadRegularFile(std::string(TARKON_SOURCE_DIR) + "/svfplayer/tests/data/" + name, text,
                                        1 << 20),
                  bkit::WholeFile::kRead);
        ASSERT_TRUE(UseBoardFile("sim/boards/pelmor.json"));
        golden.Check(std::string("sim.") + name, Play(text));
    }
    // One board serves all the cases below, each starting from the state the one before left.
    // Reordering kPlays or inserting a case can therefore change the values of those that follow.
    ASSERT_TRUE(UseBoardFile("sim/boards/default.json"));
    for (const PlayCase& c : kPlays) {
        PlayOptions o;
        if (*c.vendor)
            o.vendor = c.vendor;
        o.continueOnError = c.continueOnError;
        golden.Check(std::string("sim.") + c.name, Play(c.text, o));
    }
}

} // namespace
