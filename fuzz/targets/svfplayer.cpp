// The SVF player over any text, into the null port and a tester file, and
// in the vector script processor's flavour: every result is a code of its
// own, and a scan that passes into the null port passes again when played a
// second time.
//
// Clocks, scans and loop rounds are what a file asks for: each play has a
// budget of port work (calls and statements, bits and clocks), the tester
// file a smaller one. A loop's round after its first is charged as many
// statements as the text's longest LOOP body, so a body whose statements
// reach no port (or fail) cannot repeat for thousands of rounds. Once the
// budget is spent nothing more reaches the port, every scan reads back what
// it expects (a retry loop ends) and the play is asked to stop. An input
// that spends a whole budget in its first play is played only once; a text
// whose scans together ask for more bits than a play's budget is not played.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "svfplayer/StatementReader.h"
#include "svfplayer/SvfPlayer.h"
#include "svfplayer/VectorPort.h"

namespace {

using svfplayer::PlayerPort;
using svfplayer::ShiftRequest;

// What a play may spend: port calls and statements, and bits and clocks.
struct Budget {
    unsigned long long calls;
    unsigned long long bits;
};
constexpr Budget kPlayBudget{1ull << 13, 1ull << 20};
// A play that never fails a scan goes through the whole file: the vector
// script processor's flavour, and a tester file (five lines a clock at
// 100 kHz).
constexpr Budget kWholeBudget{1ull << 12, 1ull << 20};
constexpr Budget kVectorBudget{1ull << 10, 1ull << 12};

class BudgetPort : public PlayerPort {
public:
    BudgetPort(PlayerPort& inner, Budget budget) : m_inner(inner), m_budget(budget) {}

    void SetPins(uint8_t mask, int level) override
    {
        if (Spend(0))
            m_inner.SetPins(mask, level);
    }
    void TckPulse() override
    {
        if (Spend(1))
            m_inner.TckPulse();
    }
    void ClockN(int count) override
    {
        fuzz::Require(count >= 0, "a clock count is never negative");
        if (Spend(static_cast<unsigned long long>(count)))
            m_inner.ClockN(count);
    }
    void WaitMs(int ms) override
    {
        if (Spend(0))
            m_inner.WaitMs(ms);
    }
    void WalkTms(const uint8_t* tms, int count) override
    {
        if (Spend(static_cast<unsigned long long>(count)))
            m_inner.WalkTms(tms, count);
    }
    void Shift(const ShiftRequest& r) override
    {
        fuzz::Require(r.bits >= 0 && r.bits <= svfplayer::kMaxScanBits, "a scan within the longest the player takes");
        if (Spend(static_cast<unsigned long long>(r.bits))) {
            m_inner.Shift(r);
            return;
        }
        if (!r.received)
            return;
        const std::size_t bytes = static_cast<std::size_t>(r.bits + 7) / 8;
        if (r.expected)
            std::memcpy(r.received, r.expected, bytes);
        else if (r.tdi)
            std::memcpy(r.received, r.tdi, bytes);
        else
            std::memset(r.received, 0xFF, bytes);
    }
    void ExitToPause() override
    {
        if (Spend(1))
            m_inner.ExitToPause();
    }
    void SetFrequency(float kHz) override
    {
        PlayerPort::SetFrequency(kHz);
        m_inner.SetFrequency(kHz);
    }
    void Flush() override { m_inner.Flush(); }
    bool IsBulk() const override { return m_inner.IsBulk(); }
    bool Captures() const override { return m_inner.Captures(); }
    void Comment(const char* text) override
    {
        if (Spend(0))
            m_inner.Comment(text);
    }
    void SetProg(int level) override { m_inner.SetProg(level); }
    void DeclareIdle() override { m_inner.DeclareIdle(); }

    // A statement about to play, or a round of a loop: `cost` statements.
    void Statement(unsigned long long cost) const { m_calls += cost; }
    bool Spent() const { return m_calls > m_budget.calls || m_bits > m_budget.bits; }

private:
    bool Spend(unsigned long long bits)
    {
        ++m_calls;
        m_bits += bits;
        return !Spent();
    }

    PlayerPort& m_inner;
    Budget m_budget;
    mutable unsigned long long m_calls = 0;
    unsigned long long m_bits = 0;
};

// The most statements between a LOOP and its ENDLOOP in the text (at least 1).
unsigned long long LongestLoopBody(std::string_view text)
{
    svfplayer::StatementReader reader(text, nullptr);
    svfplayer::Statement s;
    unsigned long long longest = 1, body = 0;
    bool inLoop = false;
    auto is = [](std::string_view word, std::string_view keyword) {
        if (word.size() != keyword.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(word[i])) != keyword[i])
                return false;
        return true;
    };
    while (reader.Next(s) == svfplayer::StatementReader::kStatement) {
        if (is(s.Keyword(), "LOOP") || is(s.Keyword(), "ENDLOOP")) {
            inLoop = is(s.Keyword(), "LOOP");
            body = 0;
        } else if (inLoop) {
            longest = std::max(longest, ++body);
        }
    }
    return longest;
}

// Asks the play to stop once its port has spent the budget. The player
// asks before every statement it reads and before each round of a loop (or
// retry of a scan): a question with no statement read since the last one is
// such a round, charged as the longest loop body.
class BudgetHost : public svfplayer::PlayerHost {
public:
    BudgetHost(const BudgetPort& port, unsigned long long roundCost) : m_port(port), m_roundCost(roundCost) {}
    void Progress(std::size_t, std::size_t) override { m_read = true; }
    bool StopRequested() const override
    {
        m_port.Statement(m_read ? 1 : m_roundCost);
        m_read = false;
        return m_port.Spent();
    }

private:
    const BudgetPort& m_port;
    unsigned long long m_roundCost;
    // The first question of a play comes before any statement is read.
    mutable bool m_read = true;
};

// A play within its budget; `spent` says whether it used all of it.
int Play(PlayerPort& inner, Budget budget, std::string_view text, unsigned long long roundCost,
         const svfplayer::PlayOptions& options, bool* spent = nullptr,
         const svfplayer::Flavour& flavour = svfplayer::TarkonFlavour())
{
    BudgetPort port(inner, budget);
    BudgetHost host(port, roundCost);
    svfplayer::SvfPlayer player(port, host, flavour);
    const int result = player.Play(text, options);
    if (spent)
        *spent = port.Spent();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The player's work follows a scan's length before any port sees it.
    if (fuzz::SvfScanBits(text, kPlayBudget.bits) > kPlayBudget.bits)
        return 0;
    const unsigned long long roundCost = LongestLoopBody(text);
    svfplayer::NullPort null;
    bool spent = false;
    const int first = Play(null, kPlayBudget, text, roundCost, svfplayer::PlayOptions{}, &spent);
    fuzz::Require(first <= 0, "a play ends with 0 or a negative code");
    // An input that needs the whole budget once is played once.
    if (spent)
        return 0;
    fuzz::Require(Play(null, kPlayBudget, text, roundCost, svfplayer::PlayOptions{}) == first,
                  "a second play gives the same result");
    // The vector script processor's flavour: stepwise paths, every RUNTEST clock, results left to the host.
    fuzz::Require(Play(null, kWholeBudget, text, roundCost, svfplayer::PlayOptions{}, nullptr,
                       svfplayer::VecScriptFlavour()) <= 0,
                  "an embedded play ends with 0 or a negative code");

    std::FILE* out = std::fopen("/dev/null", "w");
    if (out) {
        svfplayer::VectorPort vectors(out);
        svfplayer::PlayOptions o;
        o.vectorMode = true;
        o.frequencyKHz = 100;
        fuzz::Require(Play(vectors, kVectorBudget, text, roundCost, o) <= 0,
                      "a tester file play ends with 0 or a negative code");
        std::fclose(out);
    }
    return 0;
}
