/*
 * Supplies the projects, runs and models that the ATE output tests compare. RandomVectors makes
 * input text, Run passes a vector file through DoHP, and TextOf and LinesOf turn the written
 * program into lines. Expected reads the input and Replay the program, and both reduce to a
 * Timeline in which levels and waits are placed by the number of clock edges before them. Replay
 * relies on the column order of the default pins, so programs made with another pin list cannot be
 * replayed.
 */
#include "converters/tests/AteTestSupport.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "converters/ateout/AteOut.h"

namespace atetest {

// The order of pins is kept, because it decides the column order of the output; an empty list adds
// none. The two devices of a chain cover both data file kinds, a JEDEC file with a checksum text
// and an IEEE 1532 file with a numeric CRC.
std::unique_ptr<XcfProject> MakeProject(const std::vector<std::string>& chains,
                                        const std::vector<std::pair<std::string, eSignal>>& pins)
{
    auto project = std::make_unique<XcfProject>();
    for (const auto& [name, state] : pins)
        project->GetOptions()->AddPin(name.c_str(), state);
    for (const std::string& comm : chains) {
        XcfChain* chain = project->NewChain();
        chain->SetComm(comm.c_str());
        XcfChainDev* d = chain->NewDevice();
        d->SetPos(1);
        d->SetName("TK4064");
        d->SetFile("/designs/a.jed");
        d->SetOperation("Erase,Program,Verify");
        d->SetJedecChecksum("1A2B");
        d = chain->NewDevice();
        d->SetPos(2);
        d->SetName("TK1532");
        d->SetFamily("IEEE 1532");
        d->SetISCDataFilename("/designs/b.isc");
        d->SetOperation("Program");
        d->SetISCDataFileCRC(0xDEADBEEF);
    }
    return project;
}

// Taking Args by value gives DoHP writable buffers through data() while the caller's strings stay
// as they were.
Outcome Run(Args a)
{
    Outcome o;
    o.result = DoHP(a.jtag.data(), a.legacy.data(), a.dialect.data(), a.vectorsPerFile, a.out.data(), a.header.data(),
                    a.numbered, a.param.data(), &o.files, a.project, a.legacyNames, a.splitAtClock);
    return o;
}

// Only a CR directly before a line feed is dropped; a lone one stays in the text. For "a\r\nb\n"
// the result is "a\nb\n" and crlf is false. An empty or unreadable file gives empty text and
// leaves crlf true.
std::string TextOf(const std::string& path, bool* crlf)
{
    std::ifstream in(path, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), {});
    std::string text;
    if (crlf)
        *crlf = true;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r') && crlf)
            *crlf = false;
        text += raw[i];
    }
    return text;
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

namespace {

// Skips to the first digit or point, and gives 0 when there is none. A u after it marks
// microseconds, so "500us" is 0.5.
double Milliseconds(const std::string& text)
{
    const size_t digit = text.find_first_of("0123456789.");
    if (digit == std::string::npos)
        return 0;
    const double v = std::stod(text.substr(digit));
    return text.find('u', digit) != std::string::npos ? v / 1000 : v;
}

// Output positions of the fixture project.
constexpr int kTck = 0, kTms = 1, kTdi = 2, kTdo = 3;

// Collects edges from vectors: an edge where TCK pulses or rises.
class EdgeBuilder {
public:
    explicit EdgeBuilder(Timeline& t) : m_t(t) {}
    // A C is a whole pulse and leaves TCK low; a 1 is an edge only after a 0, so the HP pair
    // "110X0", "010X0" counts once, just as C10X0 does. The edge is added before TDO is looked at,
    // so a level is filed under a count that includes its own vector's edge, and the set merges
    // the repeat from the low half.
    void Vector(const std::string& v)
    {
        if (v.size() < 5) {
            m_t.problems.push_back("short vector " + v);
            return;
        }
        const char tck = v[kTck];
        if (tck == 'C' || (tck == '1' && m_lastTck == '0'))
            m_t.edges.push_back({v[kTms], v[kTdi]});
        m_lastTck = tck == 'C' ? '0' : tck;
        if (v[kTdo] != 'X')
            m_t.expected[m_t.edges.size()].insert(v[kTdo]);
    }
    void Wait(double ms) { m_t.waits.emplace_back(m_t.edges.size(), ms); }

private:
    Timeline& m_t;
    char m_lastTck = '0';
};

// Turns a tera1800 row back into tst characters, with U and D as the expected TDO levels: CHLDL
// becomes C10L0.
std::string Unmapped(const std::string& v)
{
    std::string out = v;
    for (size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (static_cast<int>(i) == kTdo)
            c = c == 'U' ? 'H' : c == 'D' ? 'L' : c;
        else
            c = c == 'L' ? '0' : c == 'H' ? '1' : c;
    }
    return out;
}

// The dialect writes only pins that changed, so levels are held from line to line and sampled at
// each FTEST.
void ReplayTeraL200(const std::vector<std::string>& lines, Timeline& t)
{
    char tck = '0', tms = '1', tdi = '0', tdo = 'X';
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        // Tested before the verbs because such a line also begins with ML; the branch therefore
        // lowers TCK itself.
        if (line.find("patc loop") != std::string::npos) {
            t.waits.emplace_back(t.edges.size(), std::stod(line.substr(line.find("loop") + 4)));
            tck = '0';
        } else if (verb == "OH" || verb == "OL" || verb == "IOX") {
            tdo = verb == "OH" ? 'H' : verb == "OL" ? 'L' : 'X';
        } else if (verb == "MH" || verb == "ML") {
            const char level = verb == "MH" ? '1' : '0';
            for (std::string name; words >> name;) {
                if (name == "TCK")
                    tck = level;
                else if (name == "TMS")
                    tms = level;
                else if (name == "TDI")
                    tdi = level;
            }
        } else if (verb == "FTEST;") {
            // A clocking TCK pulses at every test.
            if (tck != '0')
                t.edges.push_back({tms, tdi});
            if (tdo != 'X')
                t.expected[t.edges.size()].insert(tdo);
        }
    }
}

} // namespace

// Computes the reference without the writer. Lines that are neither vectors nor lower-case waits,
// such as notes and messages, are skipped. With teradyne set, 0.07 ms becomes 1 and a bare wait,
// read as 0, becomes 1 too.
Timeline Expected(const std::string& vectors, bool teradyne)
{
    Timeline t;
    for (const std::string& line : LinesOf(vectors)) {
        std::string l = line;
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        if (l.size() >= 5 && std::string("01CX").find(l[0]) != std::string::npos) {
            if (l[2] == 'C')
                t.edges.push_back({l[1], l[3]});
            if (l[4] != 'X')
                t.expected[t.edges.size()].insert(l[4]);
        } else if (l.rfind("n$ wait", 0) == 0) {
            double ms = l.size() >= 9 ? Milliseconds(l.substr(8)) : 0;
            if (teradyne)
                ms = std::max(1.0, std::floor(ms));
            t.waits.emplace_back(t.edges.size(), ms);
        }
    }
    return t;
}

// cycleMs matters only for repeat lines: "repeat 10002 times" is (10002 - 2) * 0.001 = 10 ms.
Timeline Replay(const std::string& dialect, const std::vector<std::string>& lines, double cycleMs)
{
    Timeline t;
    if (dialect == "teral200") {
        ReplayTeraL200(lines, t);
        return t;
    }
    EdgeBuilder edges(t);
    double pending = 0;
    int repeat = 0;
    for (const std::string& line : lines) {
        if (dialect == "tst") {
            if (!line.empty() && std::string("01C").find(line[0]) != std::string::npos)
                edges.Vector(line);
            else if (line.rfind("n$ wait", 0) == 0)
                edges.Wait(line.size() >= 9 ? Milliseconds(line.substr(8)) : 0);
        } else if (dialect == "genrad") {
            if (!line.empty() && std::string("01C").find(line[0]) != std::string::npos)
                edges.Vector(line);
            else if (line.rfind("+wait", 0) == 0)
                edges.Wait(Milliseconds(line.substr(5)));
        } else if (dialect == "hp3070" || dialect == "hp3065") {
            if (line.size() > 2 && line.front() == '"' && line.back() == '"')
                edges.Vector(line.substr(1, line.size() - 2));
            else if (dialect == "hp3070" && line.rfind("wait", 0) == 0)
                edges.Wait(Milliseconds(line.substr(4)));
            else if (line.rfind("repeat ", 0) == 0)
                edges.Wait((std::stol(line.substr(7)) - 2) * cycleMs);
        } else if (dialect == "tera1800") {
            // A wait is one or two repeated pulses of the delay one-shots.
            if (line.rfind("Begin REPEAT ", 0) == 0) {
                repeat = std::stoi(line.substr(13));
            } else if (repeat > 0 && (line.rfind("HL", 0) == 0 || line.rfind("LH", 0) == 0)) {
                // An HL row stands for 10 ms and an LH row for 1 ms, so REPEAT 2 of HL and REPEAT
                // 5 of LH add up to 25. Clearing repeat keeps later rows from counting again; the
                // sum becomes one wait at the next vector.
                pending += (line[0] == 'H' ? 10 : 1) * repeat;
                repeat = 0;
            } else if (line.rfind("LL", 0) == 0 && line.find('-') == std::string::npos && line.back() == ';') {
                if (pending > 0)
                    edges.Wait(pending);
                pending = 0;
                edges.Vector(Unmapped(line.substr(2, line.size() - 3)));
            }
        }
    }
    // A wait after the last vector has no later vector to release it.
    if (pending > 0)
        edges.Wait(pending);
    return t;
}

std::string RandomVectors(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string text = "a note before the vectors\n";
    const char tdo[] = {'X', 'X', 'H', 'L'};
    for (int i = 0; i < count; ++i) {
        text += "0";
        text += static_cast<char>('0' + rng() % 2);
        text += rng() % 4 ? 'C' : '0';
        text += static_cast<char>('0' + rng() % 2);
        text += tdo[rng() % 4];
        text += "\n";
        // A time ending in 0us gives waits below a millisecond: 7 becomes "70us", or 0.07 ms.
        if (rng() % 9 == 0)
            text += "n$ wait " + std::to_string(rng() % 40) + (rng() % 3 ? "\n" : "0us\n");
        if (rng() % 23 == 0)
            text += "!message " + std::to_string(i) + "\n";
    }
    // A last clocked vector without expectation: a deferred one would have no
    // later vector to travel with.
    return text + "00C0X\n";
}

} // namespace atetest
