/*
 * Turns vectors, waits, messages and notes into the program text of six tester dialects, one of
 * which MakeDialect picks by name. Apart from tst they share GuardedDialect, which adds guard
 * vectors and hands each result to Emit; the HP forms and tera1800 then cut a clocked vector into
 * two halves. What must outlive a vector, such as the previous vector, the deferred TDO and the
 * running numbers, lives in the AteWriter passed to each call. After Split a dialect restarts the
 * file count, since opening and closing lines may count vectors too.
 */
#include "converters/ateout/Dialects.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>

#include "base/WholeFile.h"
#include "converters/ateout/AteOut.h"
#include "converters/ateout/AteWriter.h"

namespace ateout {

void Dialect::Opening(AteWriter& w, bool userHeader)
{
    if (userHeader && !w.Options().header.empty())
        w.Put(w.Options().header);
}

namespace {

// to_chars writes a point as the decimal sign whatever the locale, so 0.001 reads 0.001 in each
// program.
std::string Fixed3(double v)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
    return std::string(buffer, r.ptr);
}

// The text after "!" of a message line, trimmed.
std::string MessageText(const std::string& line)
{
    return Trimmed(line.substr(1));
}

// A position of -1 yields 0, which equals no state character. A pin missing from the layout
// therefore compares equal in two vectors and needs no case of its own.
char At(const std::string& v, int pos)
{
    return pos >= 0 && pos < static_cast<int>(v.size()) ? v[static_cast<size_t>(pos)] : 0;
}

void SetAt(std::string& v, int pos, char c)
{
    if (pos >= 0 && pos < static_cast<int>(v.size()))
        v[static_cast<size_t>(pos)] = c;
}

// The vector that holds the board between a wait's halves.
std::string IdleVector(const PinLayout& p)
{
    // With the default layout this gives 000X0: all pins low, TDO not compared. TRST, where the
    // layout has it, is held at 1.
    std::string v(static_cast<size_t>(p.width), '0');
    SetAt(v, p.tdo, 'X');
    SetAt(v, p.trst, '1');
    return v;
}

// A clocked vector's two halves: TCK low with the expectation deferred from
// the clocked vector before, then TCK high with TDO not cared for.
std::pair<std::string, std::string> ClockHalves(AteWriter& w, const std::string& v)
{
    const PinLayout& p = w.Pins();
    std::string low = v;
    SetAt(low, p.tck, '0');
    // Reads the deferred state before it is replaced below. With nothing pending, 0C1H1 gives the
    // halves 001X1 and 011X1 and leaves H pending; a following 0C0X1 gives 000H1 and 010X1 and
    // leaves nothing.
    SetAt(low, p.tdo, w.deferredTdo ? w.deferredTdo : 'X');
    std::string high = v;
    SetAt(high, p.tck, '1');
    SetAt(high, p.tdo, 'X');
    const char tdo = At(v, p.tdo);
    w.deferredTdo = tdo != 'X' ? tdo : 0;
    return {low, high};
}

// The suite's own vector text.
class TstDialect : public Dialect {
public:
    const char* Extension() const override { return ".tst"; }
    void Vector(AteWriter& w, const std::string& line) override
    {
        w.Put(Trimmed(line) + "\n");
        w.Count(1);
    }
    void Wait(AteWriter& w, const std::string& line) override
    {
        w.Put(Trimmed(line) + "\n");
        // The wait line goes out first, so it ends the old file and the new one starts with what
        // follows. In this dialect a wait is the only place to split.
        if (w.SplitDue()) {
            w.Split(false);
            w.RestartCount(0);
        }
    }
    void Message(AteWriter& w, const std::string& line) override
    {
        // The text ends at the next exclamation mark if there is one, so "!Verify failed! x"
        // becomes "N$Verify failed".
        const std::string text = line.substr(1);
        w.Put("N$" + text.substr(0, text.find('!')) + "\n");
    }
    void Note(AteWriter& w, const std::string& line) override { w.Put(Trimmed(line) + "\n"); }
};

// The dialects that write guard vectors when TMS or TDI would change while
// TCK is high.
class GuardedDialect : public Dialect {
public:
    // With 0C1H1 before and 1C1X1 now, TMS changes while TCK was clocked, so 001X1 is emitted
    // first, then 001H1 to check the old TDO, then the new vector. The first vector of a run has
    // nothing before it and gets no guard.
    void Vector(AteWriter& w, const std::string& line) override
    {
        const std::string v = Upper(line);
        const PinLayout& p = w.Pins();
        const std::string& prev = w.previous;
        const char tck = At(prev, p.tck);
        if (!prev.empty() && (tck == 'C' || tck == '1') &&
            (At(v, p.tms) != At(prev, p.tms) || At(v, p.tdi) != At(prev, p.tdi))) {
            std::string guard = prev;
            SetAt(guard, p.tck, '0');
            SetAt(guard, p.tdo, 'X');
            Emit(w, guard);
            if (At(prev, p.tdo) != 'X') {
                SetAt(guard, p.tdo, At(prev, p.tdo));
                Emit(w, guard);
            }
        }
        // prev refers to this same string, so it may be overwritten only after the guards have
        // been built from it.
        w.previous = v;
        Emit(w, v);
    }

protected:
    virtual void Emit(AteWriter& w, const std::string& v) = 0;
};

class GenradDialect : public GuardedDialect {
public:
    const char* Extension() const override { return ".gr"; }
    int OncePerRun(AteWriter& w) override
    {
        const std::string& config = w.Options().dialectParam;
        // Without a configuration path nothing is written here, the begin line included.
        if (config.empty())
            return kPass;
        // Copied whole into the program, so only a regular file of a
        // configuration's size.
        std::string text;
        // The file is read whole before any of it is written. A failure makes Run return at once,
        // ahead of the project notes.
        if (bkit::ReadRegularFile(config, text, bkit::kMaxTextFile) != bkit::WholeFile::kRead)
            return kCannotCreate;
        w.Put("! Contents of configuration file " + config + "\n");
        bkit::ForEachLine(text, [&](std::string_view line) { w.Put("! " + std::string(line) + "\n"); });
        w.Put("+begin program\n");
        return kPass;
    }
    void EndLines(AteWriter& w, bool) override { w.Put("+end unit\n"); }
    void Wait(AteWriter& w, const std::string& line) override
    {
        // WriteLine passes only lines that begin with "n$ wait" in either case, so after dropping
        // two characters the first one is the blank, which becomes the plus: "N$ wait 50m" turns
        // into "+wait 50m".
        std::string text = line.substr(2);
        text[0] = '+';
        w.Put(Trimmed(text) + "\n");
        if (w.SplitDue()) {
            w.Split(false);
            w.RestartCount(0);
        }
    }
    void Message(AteWriter& w, const std::string& line) override { w.Put("+" + line + "\n"); }
    void Note(AteWriter& w, const std::string& line) override { w.Put("+" + line + "\n"); }

protected:
    // The C of a clocked vector is written as it stands, so each vector counts once here.
    void Emit(AteWriter& w, const std::string& v) override
    {
        w.Put(v + "\n");
        w.Count(1);
    }
};

// The two HP forms: PCF blocks inside units.
class HpDialect : public GuardedDialect {
public:
    const char* Extension() const override { return ".pcf"; }
    void Opening(AteWriter& w, bool userHeader) override
    {
        Dialect::Opening(w, userHeader);
        // The user's header precedes the unit. EndLines closes both the pcf block and the unit, so
        // each new file needs this opening again.
        UnitOpening(w);
    }
    void EndLines(AteWriter& w, bool) override { w.Put("end pcf\nend unit\n"); }
    // The first chain's EndLines closed its unit, so the appended chain opens one of its own, with
    // the next number.
    void SecondChain(AteWriter& w) override { UnitOpening(w); }
    void Message(AteWriter& w, const std::string& line) override
    {
        // A message cannot stand inside a pcf block, so the block is closed around it and opened
        // again for the vectors that follow.
        w.Put("end pcf\nmessage\"" + MessageText(line) + "\"\n");
        w.Put("message\"****FAILED****\"\npcf\n");
    }
    void Note(AteWriter& w, const std::string& line) override { w.Put("!" + Trimmed(line) + "\n"); }

protected:
    void Emit(AteWriter& w, const std::string& v) override
    {
        // A vector without a C is written once and leaves a pending TDO expectation for the next
        // clocked vector.
        if (v.find('C') == std::string::npos) {
            Counted(w, v);
            return;
        }
        const auto [low, high] = ClockHalves(w, v);
        Counted(w, low);
        Counted(w, high);
        // With splitAtClock the cut comes only after a clocked vector with TMS at 1, never at a
        // wait.
        if (w.Options().splitAtClock && At(high, w.Pins().tms) == '1' && w.SplitDue()) {
            w.Split(true);
            // The new file repeats the high half that ended the old one, so that it starts from
            // the same pin states. It goes through Put, so neither the run total nor the vector
            // number counts it.
            w.Put("\"" + high + "\"\n");
            // The new file's count starts at 3, so with a limit of 1000 the next split is due
            // after 997 more vectors.
            w.RestartCount(3);
        }
    }
    void Counted(AteWriter& w, const std::string& v)
    {
        w.Put("\"" + v + "\"\n");
        w.Count(1);
        // This number runs on over splits and chains, unlike the file count, and both halves of a
        // clocked vector have one.
        const long number = w.NextVectorNumber();
        if (number % 10 == 0)
            w.Put("! Vector " + std::to_string(number) + "\n");
    }
    // The idle vector when the wait is followed by a split.
    bool IdleBeforeSplit(AteWriter& w)
    {
        // The same test as in SplitAfterWait. The idle vector only raises the count, so a split
        // that is due here is still due after the wait.
        if (w.Options().splitAtClock || !w.SplitDue())
            return false;
        Counted(w, IdleVector(w.Pins()));
        return true;
    }
    void SplitAfterWait(AteWriter& w)
    {
        if (w.Options().splitAtClock || !w.SplitDue())
            return;
        // Called once the wait has opened a pcf block again, because the closing lines that Split
        // writes begin with "end pcf".
        w.Split(true);
        w.RestartCount(2);
    }

private:
    static void UnitOpening(AteWriter& w)
    {
        // The unit number lives in the writer and only rises, so names stay distinct over files
        // and chains: u0, u1, u2.
        w.Put("unit \"u" + std::to_string(w.unit++) + "\"\npcf \n");
    }
};

class Hp3070Dialect : public HpDialect {
public:
    // Leaves a pcf block open, which the "end pcf" of EndLines then closes.
    void ChainEnd(AteWriter& w) override { w.Put("end pcf\nmessage\"\"\npcf\n"); }
    void Wait(AteWriter& w, const std::string& line) override
    {
        const std::string lower = Lower(line);
        // Lines arrive here only if they begin with "n$ wait", so a w is found; "N$ WAIT 50m"
        // gives "wait 50m".
        const std::string text = lower.substr(lower.find('w'));
        // The idle vector must go into the pcf block that is still open, so it comes before the
        // "end pcf" below.
        IdleBeforeSplit(w);
        w.Put("end pcf\n" + text + "\npcf\n");
        SplitAfterWait(w);
    }
};

class Hp3065Dialect : public HpDialect {
public:
    int OncePerRun(AteWriter& w) override
    {
        double micro = 0;
        const std::string& param = w.Options().dialectParam;
        std::from_chars(param.data(), param.data() + param.size(), micro);
        // The parameter is a cycle time in microseconds, so 2.5 gives 0.0025 ms. Text without a
        // number, zero or a negative value falls back to 0.001 ms, which also keeps Wait from
        // dividing by zero.
        w.cycleMs = micro > 0 ? micro / 1000 : 0.001;
        return kPass;
    }
    void Wait(AteWriter& w, const std::string& line) override
    {
        // A hair over the quotient, so that 0.29 / 0.001 is 290 cycles and not 289.
        // Bounded by the largest count a long holds, for a cycle of any length.
        const double quotient = WaitMilliseconds(line) / w.cycleMs + 2 + 1e-9;
        const long cycles = quotient < 9.2e18 ? static_cast<long>(quotient) : 9200000000000000000L;
        const std::string text = line.size() > 8 ? line.substr(8) : "";
        // The text keeps its unit prefix and the s is added, so "N$ wait 50m" reads "! Delay
        // 50ms". At a cycle of 0.001 ms that wait repeats 50002 times, two more than the quotient.
        w.Put("! Delay " + text + "s Cycle= " + Fixed3(w.cycleMs) + "ms\n");
        if (cycles == 1) {
            w.Put("end pcf\nexecute hold_vec\n");
        } else {
            IdleBeforeSplit(w);
            w.Put("end pcf\nrepeat " + std::to_string(cycles) + " times\nexecute hold_vec\nend repeat\n");
        }
        w.Put("pcf\n");
        SplitAfterWait(w);
    }
};

// The two Teradyne forms share how a wait splits the program.
class TeradyneDialect : public GuardedDialect {
public:
    void Wait(AteWriter& w, const std::string& line) override
    {
        // The split comes before the wait, unlike in the other dialects, so the wait becomes the
        // first thing in the new file.
        if (w.SplitDue()) {
            w.Split(UserHeaderAfterWait());
            w.RestartCount(0);
        }
        double ms = WaitMilliseconds(line);
        // A wait below a millisecond, or one without a readable value, still lasts 1 ms. Fractions
        // above that are cut off, and the cap in WaitMilliseconds keeps the cast within an int.
        if (ms < 1)
            ms = 1;
        WaitFor(w, static_cast<int>(ms), line);
    }

protected:
    virtual bool UserHeaderAfterWait() const = 0;
    virtual void WaitFor(AteWriter& w, int ms, const std::string& line) = 0;
};

class Tera1800Dialect : public TeradyneDialect {
public:
    const char* Extension() const override { return ".asc"; }
    void Opening(AteWriter& w, bool userHeader) override
    {
        Dialect::Opening(w, userHeader);
        w.Put("Vector;\nBegin Set;\n");
    }
    void EndLines(AteWriter& w, bool endOfChain) override
    {
        w.Put(endOfChain ? "end set;\nend vector;\n" : "End set;\nEnd Vector;\n");
    }
    void Message(AteWriter& w, const std::string& line) override { w.Put("'" + Trimmed(line) + "\n"); }
    void Note(AteWriter& w, const std::string& line) override { w.Put("'" + Trimmed(line) + "\n"); }

protected:
    bool UserHeaderAfterWait() const override { return true; }
    void Emit(AteWriter& w, const std::string& v) override
    {
        if (v.find('C') == std::string::npos) {
            Counted(w, v);
            return;
        }
        // Halved as in the HP forms, but with no split here; this dialect splits only at a wait.
        const auto [low, high] = ClockHalves(w, v);
        Counted(w, low);
        Counted(w, high);
    }
    void WaitFor(AteWriter& w, int ms, const std::string&) override
    {
        // The pins are left alone during the delay and TDO is not compared. The two letters put in
        // front drive the same leading columns that Counted holds at LL.
        std::string pins(static_cast<size_t>(w.Pins().width), '-');
        SetAt(pins, w.Pins().tdo, 'X');
        // A wait of 25 ms gives 2 pulses on the first leading column for the tens and 5 on the
        // second for the ones. A part that is 0 is left out, and none of these lines count as
        // vectors.
        const int tens = ms / 10;
        const int ones = ms % 10;
        if (tens > 0) {
            w.Put(" 'Waiting " + std::to_string(ms) + " milliseconds\n 'Pulse the 10ms delay 1shot\n");
            w.Put("Begin REPEAT " + std::to_string(tens) + ";\nHL" + pins + ";\nLL" + pins + ";\nEnd REPEAT;\n");
        }
        if (ones > 0) {
            w.Put(" 'Pulse the 1ms delay 1shot\n");
            w.Put("Begin REPEAT " + std::to_string(ones) + ";\nLH" + pins + ";\nLL" + pins + ";\nEnd REPEAT;\n");
        }
    }

private:
    static std::string Mapped(std::string v)
    {
        for (char& c : v) {
            // One chained choice maps each character once. Replacing in turn would make 0 into L
            // and then L into D. 001H1 becomes LLHUH.
            c = c == '0' ? 'L' : c == '1' ? 'H' : c == 'H' ? 'U' : c == 'L' ? 'D' : c;
        }
        return v;
    }
    void Counted(AteWriter& w, const std::string& v)
    {
        w.Put("LL" + Mapped(v) + ";\n");
        w.Count(1);
        const long number = w.NextVectorNumber();
        if (number % 10 == 0)
            w.Put("' Vector " + std::to_string(number) + "\n");
    }
};

class TeraL200Dialect : public TeradyneDialect {
public:
    const char* Extension() const override { return ".asc"; }
    void Opening(AteWriter& w, bool userHeader) override
    {
        // Open has already counted the file, so the first program is number 1. EndLines runs
        // before the next file opens and so names the same number.
        const std::string n = std::to_string(w.FilesOpened());
        w.Put("%NAME ISPTEST" + n + "\n%DECLARATION SECTION\n\tGLOBAL PROCEDURE ISPTEST" + n +
              ";\n%CODE SECTION\nENTRY ISPTEST" + n + ";\n");
        Dialect::Opening(w, userHeader);
        w.Put("LOAD;\n");
        // Counts the LOAD line. After a split the dialect's RestartCount(0) clears it again, so in
        // the file count it shows only in the first file.
        w.Count(1);
    }
    int OncePerRun(AteWriter& w) override
    {
        // These lines put the listed pins in the states that StartStates records. Emit writes only
        // differences from that record, so the two must be changed together.
        w.Put(w.Options().legacyPinNames ? "IOX SDO\nMH MODE\nML QOREN SDI SCLK\nFTEST;\n"
                                         : "IOX TDO\nMH TMS\nML BSCAN TDI TCK\nFTEST;\n");
        return kPass;
    }
    void EndLines(AteWriter& w, bool) override
    {
        w.Put("patc stop;\nburst;\nreturn;\n%COMPILE ISPTEST" + std::to_string(w.FilesOpened()) + "\n");
        w.Count(2);
    }
    void Message(AteWriter& w, const std::string& line) override { w.Put("!" + Trimmed(line) + "\n"); }
    void Note(AteWriter& w, const std::string& line) override { w.Put("!" + Trimmed(line) + "\n"); }

protected:
    // The order matters: it indexes both name tables, the positions and the characters of
    // lastWritten. kPins is their number.
    enum Pin { kTdo, kTdi, kTms, kTck, kBscan, kTrst, kPins };

    std::string Name(Pin pin, const AteWriter& w) const
    {
        static const char* const kJtag[kPins] = {"TDO", "TDI", "TMS", "TCK", "BSCAN", "TRST"};
        static const char* const kLegacy[kPins] = {"SDO", "SDI", "MODE", "SCLK", "QOREN", "RESET"};
        return (w.Options().legacyPinNames ? kLegacy : kJtag)[pin];
    }
    static int Position(Pin pin, const PinLayout& p)
    {
        const int positions[kPins] = {p.tdo, p.tdi, p.tms, p.tck, p.bscan, p.trst};
        return positions[pin];
    }

    bool UserHeaderAfterWait() const override { return false; }

    // The pin states the program starts from, until the first vector.
    static void StartStates(AteWriter& w)
    {
        if (w.lastWritten.empty())
            w.lastWritten = {'X', '0', '1', '0', '0', '0'};
    }

    void Emit(AteWriter& w, const std::string& v) override
    {
        // lastWritten is empty until the first vector or wait, and indexing it before this call
        // would run past its end.
        StartStates(w);
        w.Put("!-----------" + std::to_string(++w.separator) + ":" + v + "-----------------\n");
        const PinLayout& p = w.Pins();
        // TDO is an expectation and not a driven state, so it has lines of its own: OH for H, OL
        // for L and IOX for the rest.
        const char tdo = At(v, p.tdo);
        if (tdo != w.lastWritten[kTdo]) {
            w.Put(tdo == 'H' ? "OH " : tdo == 'L' ? "OL " : "IOX ");
            w.Put(Name(kTdo, w) + "\n");
            w.lastWritten[kTdo] = tdo;
        }
        std::string high;
        std::string low;
        for (Pin pin : {kTdi, kTms, kTck, kBscan, kTrst}) {
            const int at = Position(pin, p);
            if (at < 0)
                continue;
            const char state = At(v, at);
            const char& last = w.lastWritten[pin];
            // TCK is compared as low or not low, since C and 1 both count as high; the other pins
            // are compared by character. From the start states 0C1H1 writes TDI, TCK and BSCAN as
            // high and TMS as low.
            const bool changed = pin == kTck ? (state != '0') != (last != '0') : state != last;
            if (!changed)
                continue;
            const bool isHigh = pin == kTck ? state != '0' : state == '1';
            (isHigh ? high : low) += " " + Name(pin, w) + " ";
            // last refers to this character, so it may change only after the comparison is done.
            w.lastWritten[pin] = state;
        }
        if (!high.empty())
            w.Put("MH " + high + "\n");
        if (!low.empty())
            w.Put("ML " + low + "\n");
        w.Put("FTEST;\n");
        w.Count(1);
        w.tckDrivenLow = w.lastWritten[kTck] == '0';
        const char tck = At(v, p.tck);
        const int perFile = w.Options().vectorsPerFile;
        // Starts looking for a cut ten vectors below the limit, so with 1000 from 990 on, and
        // takes the first clocked vector. That leaves room for the TCK vector and the two of
        // EndLines. Limits under 11 do not split here.
        if ((tck == 'C' || tck == '1') && w.Options().numbered && perFile >= 11 && w.FileVectors() >= perFile - 10)
            SplitAtClock(w);
    }

    void WaitFor(AteWriter& w, int ms, const std::string& line) override
    {
        const std::string n = std::to_string(ms);
        const std::string tck = Name(kTck, w);
        w.Put("! Waiting " + n + " ms\n");
        w.Put("ML " + tck + " patc loop " + n + ";\npatc wait 1000;\npatc endloop;\n");
        w.Count(3);
        StartStates(w);
        // The wait itself drove TCK low, so the record must say so, or the next clocked vector
        // would not raise it again.
        w.lastWritten[kTck] = '0';
        w.tckDrivenLow = true;
        const size_t at = Lower(line).find("n$");
        std::string text = at == std::string::npos ? "" : line.substr(at + 2);
        text = text.substr(0, text.find_first_of("n$"));
        w.Put("!N$ " + text + "\n");
    }

private:
    void SplitAtClock(AteWriter& w)
    {
        // The old program ends with TCK low. lastWritten carries over into the new file, so the
        // next vector is compared with this low state.
        if (!w.tckDrivenLow) {
            w.Put("ML " + Name(kTck, w) + "\nFTEST;\n");
            w.Count(1);
            w.lastWritten[kTck] = '0';
            w.tckDrivenLow = true;
        }
        // Written before Split, so the two vectors that EndLines counts are not in this figure.
        w.Put("! Total burst vector count  in ISPTEST" + std::to_string(w.FilesOpened()) + " : " +
              std::to_string(w.FileVectors()) + "\n");
        w.Split(false);
        w.RestartCount(0);
    }
};

} // namespace

// Names match exactly and in lower case, which DoHP sees to. An unknown name gives null, which
// DoHP turns into -70 before any file is opened.
std::unique_ptr<Dialect> MakeDialect(const std::string& name)
{
    if (name == "tst")
        return std::make_unique<TstDialect>();
    if (name == "genrad")
        return std::make_unique<GenradDialect>();
    if (name == "hp3070")
        return std::make_unique<Hp3070Dialect>();
    if (name == "hp3065")
        return std::make_unique<Hp3065Dialect>();
    if (name == "tera1800")
        return std::make_unique<Tera1800Dialect>();
    if (name == "teral200")
        return std::make_unique<TeraL200Dialect>();
    return nullptr;
}

} // namespace ateout
