/*
 * Reads JEDEC fuse files into the fuse image of a chain part, copies such a file for another pin
 * layout, and writes one from an image. ReadJedec walks a cursor from STX to ETX and hands fields
 * by their letter to the field readers, which fill the part's shared work data: fuse image,
 * touched map, pin order, test bits and expected usercode. The checksums are compared at ETX, once
 * the fuses are final. FuseChecksum leaves its number in m_lastChecksum for the comparison that
 * follows it. The code relies on kError reports and BadData leaving by exception, so the lines
 * after them assume valid input.
 */
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/SameFile.h"
#include "fusemap/engine/EngineInternal.h"

namespace fmap {

using rt::Format;

namespace {
// The star counts as a separator, so the field loop of ReadJedec passes over an empty field such
// as "**" and ReadNumber steps over a star left before its digits.
bool IsSeparator(int c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '*';
}
} // namespace

// Gives 1 when the character was found and passed, 2 when the text ran out. Neither is zero, so
// callers must compare with 1 and not use the result as a truth value.
int Engine::SkipTo(JedecCursor& in, int c)
{
    return in.SkipPast(c) ? 1 : 2;
}

// The note with the position goes out first because the error ends the unit. The echo starts at
// the cursor, so a character already taken with Get is not part of it; at the end of the text the
// message stands alone.
void Engine::BadData(const std::string& message, JedecCursor& in)
{
    std::string echo;
    if (!in.Eof())
        echo = std::string(in.Text().substr(in.Pos(), 100));
    Report(rt::kNote, echo.empty() ? message : message + " <" + echo + ">", nullptr, false);
    Report(rt::kError, "Invalid data", nullptr, false);
    throw UnitError{"Invalid data"}; // not reached: an Error always ends the unit
}

// Steps over separators, reads the decimal digits and then takes one more character as the
// terminator. "0012 1010*" gives 12 with the space consumed and ended false; "1024*" gives 1024
// with the star consumed and ended true. A caller that sees ended must not look for a star again,
// or it would swallow the next field. The result is -1 when the text ends before a number starts.
long Engine::ReadNumber(JedecCursor& in, ChainPart* part, bool starAllowed, bool* ended)
{
    // Cleared before the first return, so the caller's flag has a defined value on every path.
    if (ended)
        *ended = false;
    int c = in.Peek();
    // Peek decides and Get consumes, which leaves the first digit in place for ReadDecimal.
    while (c >= 0 && IsSeparator(c)) {
        in.Get();
        c = in.Peek();
    }
    if (c < 0)
        return -1;
    std::uint64_t value = 0;
    const std::uint64_t max = kMaxFuses * 16L;
    const jesd3::Status s = jesd3::ReadDecimal(in, max, value);
    if (s == jesd3::Status::kNoDigits)
        BadData("Invalid link/vector number", in);
    // A number too large for any fuse array is held at the limit: the range checks refuse it.
    const long n = static_cast<long>(s == jesd3::Status::kTooLarge ? max : value);
    // The end of the text passes both tests below: the number still counts, ended stays false, and
    // it is up to the caller to miss the star.
    c = in.Get();
    if (c == '*') {
        // A star is refused where data must follow the number, as with the vector number in
        // ConvertJedec.
        if (!starAllowed)
            BadData("Number extraction err", in);
        if (ended)
            *ended = true;
    } else if (c >= 0 && !IsSeparator(c)) {
        BadData("Invalid link/vector number", in);
    }
    if (part && n >= part->map->fuseCount)
        BadData(Format("Exceeded fuse array size [%ld:%ld]", n, part->map->fuseCount), in);
    return n;
}

// Writes a run of fuse digits from a start address up to the star. The base is 0 for an L field
// and the field's first fuse for a named field of a matrix device, whose addresses count from its
// own start: base 2000 and number 8 begin at fuse 2008.
void Engine::JedecLField(ChainPart& part, JedecCursor& in, long base)
{
    bool ended = false;
    long n = ReadNumber(in, nullptr, true, &ended) + base;
    const long fuses = part.map->fuseCount;
    if (n < 0 || n >= fuses)
        BadData(Format("Exceeded fuse array size [%ld:%ld]", n, fuses), in);
    // The star came right after the address, so there are no digits. Reading on would take the
    // next field for fuse data.
    if (ended)
        return;
    // The fuse list writes the fuse image as FuseBit does, without a call per fuse.
    PartWork& w = *part.work;
    std::vector<std::uint8_t>& img = w.fuseImage;
    std::vector<std::uint8_t>& touched = w.touchedMap;
    // The smaller of the device's fuse count and the bits the image can hold, so the callback
    // cannot write past the vector even when the two disagree.
    const std::uint64_t limit = std::min<std::uint64_t>(static_cast<std::uint64_t>(fuses), img.size() * 8);
    std::uint64_t count = 0;
    const jesd3::Status s = jesd3::ReadFuseDigits(
        in, static_cast<std::uint64_t>(n),
        [&](std::uint64_t fuse, int v) {
            // A false return refuses the fuse; it shows up below as kOutOfRange.
            if (fuse >= limit)
                return false;
            const std::size_t byte = static_cast<std::size_t>(fuse / 8);
            // The lowest bit of a byte is its first fuse. Fuse 13 lies in byte 1 under mask 0x20.
            // FuseChecksum reads the image in the same order.
            const auto bit = static_cast<std::uint8_t>(1u << (fuse % 8));
            // A fuse is marked touched whether its digit is 0 or 1. The map may be shorter than
            // the image, hence its own bound.
            if (byte < touched.size())
                touched[byte] |= bit;
            img[byte] = v ? static_cast<std::uint8_t>(img[byte] | bit) : static_cast<std::uint8_t>(img[byte] & ~bit);
            return true;
        },
        count, nullptr, jesd3::DigitRules{m_opt->Marker()});
    if (s == jesd3::Status::kOutOfRange)
        BadData(Format("Exceeded fuse array size [%ld:%ld]", n + static_cast<long>(count), fuses), in);
    if (s != jesd3::Status::kOk)
        BadData("Looking for '*'", in);
}

// Works in three steps: the digits are gathered in file order in field.values, laid into fuse
// image 0 with FuseBit(10), and read back with FuseBit(11). After that field.values holds the bits
// in fuse order and no longer in file order. An E field is aligned at its first fuse, the other
// letters at their last.
void Engine::JedecLetterField(ChainPart& part, JedecCursor& in, FuseField& field, char letter)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    const long len = field.length;
    std::vector<long>& buf = field.values;
    // The value -1 marks a position the file did not give. It reads as 0 later, and the E branch
    // uses it to tell whether the digits went round the buffer.
    buf.assign(static_cast<std::size_t>(len), -1);
    const int q = in.SkipWhite();
    if (q < 0)
        Report(rt::kError, "Field must end with '*'", nullptr, false);
    const int qualifier = jesd3::Upper(q);
    if (qualifier == 'A' && letter != 'U')
        BadData("Invalid qualifier for E field", in);
    long pos = 0, last = -1;
    // Binary values past the field's end start again at its first position for a usercode; the
    // other forms always wrap.
    const bool wraps = qualifier != '0' && qualifier != '1' ? true : letter == 'U' && !m.timedType;
    std::uint64_t count = 0;
    jesd3::Form form = jesd3::Form::kUnknown;
    int bad = 0;
    const jesd3::Status s = jesd3::ReadBitField(
        in,
        [&](std::uint64_t, int bit) {
            if (pos >= len) {
                // Surplus digits are accepted and dropped; returning true keeps the reader going
                // to the end of the field.
                if (!wraps)
                    return true;
                pos = 0;
            }
            buf[static_cast<std::size_t>(pos)] = bit;
            // Here last is the position written most recently, which after a wrap is no longer the
            // highest one filled.
            last = pos++;
            return true;
        },
        count, form, &bad);
    // Tested before the general bad-character case, since no form was recognised and a message
    // about hex or binary digits would mislead.
    if (form == jesd3::Form::kUnknown && s == jesd3::Status::kBadChar)
        BadData("Invalid JEDEC field qualifier", in);
    if (s == jesd3::Status::kEndOfFile)
        Report(rt::kError, "Field must end with '*'", nullptr, false);
    if (s == jesd3::Status::kBadChar) {
        SkipTo(in, '*');
        if (bad < 32 || form == jesd3::Form::kText)
            Report(rt::kError, Format("%c field has control characters", letter), nullptr, false);
        Report(rt::kError,
               Format(form == jesd3::Form::kHex ? "%c field must have only hex values"
                                                : "%c field must have only binary values",
                      letter),
               nullptr, false);
    }
    // Lay the value into the fuse image.
    const long d = field.StartFuse();
    auto value = [&](long i) {
        // The index is folded into 0 to len-1 for negative values too, because % keeps the sign in
        // C++: with len 8, -3 becomes 5 and 9 becomes 1.
        long v = buf[static_cast<std::size_t>(((i % len) + len) % len)];
        return v < 0 ? 0 : static_cast<int>(v & 1);
    };
    if (letter == 'E') {
        // After a wrap the oldest digit stands just behind the last one written, so the value
        // starts there. With len 4, "10110" leaves 0,0,1,1 in the buffer and last 0; starting at 1
        // gives 0110, the final four digits. If that position is still -1 or past the end, nothing
        // wrapped and the start is 0, so "101" becomes 1010.
        long start = last + 1;
        if (last < 0 || start >= len || buf[static_cast<std::size_t>(start)] == -1)
            start = 0;
        for (long k = 0; k < len; ++k)
            FuseBit(10, last < 0 ? 0 : value(start + k), d + k, 0, part);
    } else {
        // Runs backwards from the last digit, which lands on the last fuse. With len 4, "101"
        // becomes 0101, filled with zeros at the front, and a wrapped "10110" becomes 0110. No
        // digits at all give zeros.
        for (long i = 0; i < len; ++i)
            FuseBit(10, last < 0 ? 0 : value(last - i), d + len - 1 - i, 0, part);
    }
    // Read back from the image, so the usercode below follows what the fuses hold and not the
    // digits as typed.
    for (long k = 0; k < len; ++k)
        buf[static_cast<std::size_t>(k)] = FuseBit(11, 0, d + k, 0, part);
    if (letter == 'U') {
        // usercodeExpected is indexed by the field's length in the next loop, so the two lengths
        // must agree first.
        if (len != m.usercodeLength)
            Report(rt::kError, Format("Ucode[%ld:%ld]", len, m.usercodeLength), nullptr, false);
        for (long k = 0; k < len; ++k)
            w.usercodeExpected[static_cast<std::size_t>(k)] = static_cast<int>(buf[static_cast<std::size_t>(k)]);
        // Usercode bit k is also stored at the position listed for it: a list of 5, 2 sends bit 0
        // to specialBits[5] and bit 1 to specialBits[2]. The check before the loop keeps k inside
        // the usercode, the one inside it keeps the target inside specialBits.
        if (m.hasSpecialUsercode) {
            const auto& pos2 = m.specialUsercode.positions;
            if (!pos2.empty())
                RangeCheck(0, static_cast<long>(pos2.size()) - 1, m.usercodeLength, "SpecUC");
            for (std::size_t k = 0; k < pos2.size(); ++k) {
                RangeCheck(0, pos2[k], static_cast<long>(w.specialBits.size()), "RSpecUC");
                w.specialBits[static_cast<std::size_t>(pos2[k])] = w.usercodeExpected[k];
            }
        }
    }
}

// Stores the pin for each vector position, turning the file's numbers from 1 into indices from 0:
// with three pins, "P 3 1 2*" gives the order 2, 0, 1. ConvertJedec calls this too, which takes
// the field out of its copy while the order is still recorded.
void Engine::JedecPField(ChainPart& part, JedecCursor& in)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    long count = 0;
    bool ended = false;
    std::vector<int> given;
    while (count < m.pinCount && !ended) {
        long pin = ReadNumber(in, nullptr, true, &ended);
        if (pin < 0)
            BadData("Looking for '*'", in);
        if (pin < 1 || pin > m.pinCount)
            Report(rt::kError, "Invalid pin number in P field", nullptr, false);
        given.push_back(static_cast<int>(pin - 1));
        ++count;
    }
    // Needed when the last number was followed by a space and not by the star. With ended set the
    // star is already consumed.
    if (!ended && SkipTo(in, '*') != 1)
        BadData("Looking for '*'", in);
    // Two or more missing numbers end here. A single missing one goes on, so that the loop below
    // can name the pin before the error.
    if (count < m.pinCount - 1)
        Report(rt::kError, "Invalid P field: incomplete pin sequence", nullptr, false);
    if (m.vectorPinCount != m.pinCount)
        Report(rt::kError, Format("VSP(%ld:%ld)", m.vectorPinCount, m.pinCount), nullptr, false);
    // Counts how often a pin was given. Repeated and missing pins are noted one by one, and the
    // error waits until both loops are through because it ends the unit. With three pins, "P 1 1
    // 3*" notes pin 1 as redefined and pin 2 as not specified.
    std::vector<int> seen(static_cast<std::size_t>(m.pinCount), 0);
    bool bad = false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        RangeCheck(0, given[i], m.pinCount, "VPSloop");
        if (i < w.pinOrder.size())
            w.pinOrder[i] = given[i];
        if (seen[static_cast<std::size_t>(given[i])]++) {
            Report(rt::kNote, Format("Pin %d redefined in P field", given[i] + 1), nullptr, false);
            bad = true;
        }
    }
    for (long p = 0; p < m.pinCount; ++p)
        if (!seen[static_cast<std::size_t>(p)]) {
            Report(rt::kNote, Format("Pin %ld not specified in P field", p + 1), nullptr, false);
            bad = true;
        }
    if (bad)
        Report(rt::kError, "Incomplete/invalid pin sequence", nullptr, false);
    // Set after the checks have passed, so the flag stands for a complete order without repeats.
    w.pSeen = true;
}

// The second letter picks the row of testBits: E, P, V, F for 0 to 3. WriteJedecImage names its
// rows in the same order, so the two must change together.
void Engine::JedecTField(ChainPart& part, JedecCursor& in)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    int c = in.Get();
    while (c >= 0 && jesd3::IsWhite(c))
        c = in.Get();
    int which = c == 'E' ? 0 : c == 'P' ? 1 : c == 'V' ? 2 : c == 'F' ? 3 : -1;
    if (which < 0)
        Report(rt::kError, "Invalid test field", nullptr, false);
    // A device without test bits gets a warning and not an error: the field is passed over and the
    // rest of the file is still read.
    if (m.testBitCount <= 0) {
        Report(rt::kWarning, "Device does not have test bits", nullptr, false);
        if (SkipTo(in, '*') != 1)
            Report(rt::kError, "Field must end with '*'", nullptr, false);
        return;
    }
    long pos = m.testBitOffset;
    for (;;) {
        c = in.Get();
        if (c < 0)
            Report(rt::kError, "Field must end with '*'", nullptr, false);
        if (c == '*')
            return;
        if (jesd3::IsWhite(c))
            continue;
        if (c < 32)
            Report(rt::kError, "Ctrl char ?", nullptr, false);
        if (c != '0' && c != '1')
            Report(rt::kError, "Use bit values", nullptr, false);
        // The position starts at testBitOffset and ends before testBitCount. With offset 2 and
        // count 10 a field holds eight digits; a ninth gives the warning and the rest is skipped.
        // A shorter field leaves the remaining entries as they were.
        if (pos >= m.testBitCount) {
            Report(rt::kWarning, Format("Exceeded test bit size [%ld]", m.testBitCount - m.testBitOffset), nullptr,
                   false);
            if (SkipTo(in, '*') != 1)
                Report(rt::kError, "Field must end with '*'", nullptr, false);
            return;
        }
        w.testBits[which][static_cast<std::size_t>(pos++)] = c - '0';
    }
}

// Supplies the expected usercode of a timed device when the file had no U field, by reading the
// usercode fuses from image 0. It must run after the last fuse list. The first U field of the map
// is used and any further one is ignored.
void Engine::DefaultUsercode(ChainPart& part)
{
    const JdfMap& m = *part.map;
    if (!m.timedType || m.usercodeLength <= 0)
        return;
    for (const FuseField& f : m.fuseFields) {
        if (f.letter != 'U')
            continue;
        if (f.length != m.usercodeLength)
            Report(rt::kError, Format("UCODE size mismatch [%3ld|%3ld]", f.length, m.usercodeLength), nullptr, false);
        // The usercode bits may lie apart in the array: first fuse 100 and step 132 read fuses
        // 100, 232, 364 and so on.
        for (long j = 0; j < f.length; ++j)
            part.work->usercodeExpected[static_cast<std::size_t>(j)] =
                FuseBit(11, 0, f.first + j * f.fuseStep, 0, part);
        return;
    }
}

unsigned Engine::TransmissionSum(const std::string& bytes, std::size_t stx, std::size_t etx, bool lfAsCrlf)
{
    return jesd3::TransmissionSum(bytes, stx, etx, lfAsCrlf);
}

// Runs at ETX and compares three things the file says about itself with what was read: the fuse
// count, the fuse checksum and the transmission checksum. A negative qfValue skips the first. For
// a device of 1000 fuses with 968 in the checksum, both QF1000 and QF968 pass.
void Engine::CheckJedecSums(ChainPart& part, JedecCursor& in, const std::string& cText)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    // A read-back file of the engine lists the checksummed fuses alone, its
    // named fields (a usercode after the array) standing in their own fields.
    if (w.qfValue >= 0 && w.qfValue != m.fuseCount && w.qfValue != m.checksumFuses)
        Report(rt::kError, Format("QF%ld does not match the %ld fuses of the device", w.qfValue, m.fuseCount), nullptr,
               false);
    // A C field of 0000 stands for "not computed".
    if (!cText.empty()) {
        char* end = nullptr;
        unsigned long given = std::strtoul(cText.c_str(), &end, 16);
        // strtoul stops at the first character that is not hex, so anything left over, as in
        // "12G4", means the text was not a number throughout.
        if (*end != '\0')
            Report(rt::kError, Format("Invalid fuse checksum [%s]", cText.c_str()), nullptr, false);
        if (given != 0) {
            // Called for two results: the text for the message and m_lastChecksum for the
            // comparison on the next line. The call must stay ahead of that comparison.
            std::string computed = FuseChecksum(part, 0);
            if (given != m_lastChecksum)
                Report(rt::kError, Format("Fuse checksum mismatch: file [%04lX], fuses [%s]", given, computed.c_str()),
                       nullptr, false);
        }
    }
    // The transmission checksum behind ETX: a file may have been written with either line end.
    const jesd3::Transmission t = jesd3::FindTransmission(in.Text());
    // FindTransmission searches the text by itself. Its sum is used if its ETX is the one where
    // ReadJedec stopped, because otherwise it would cover a different stretch of bytes.
    if (t.hasStored && t.etx == in.etx) {
        const unsigned given = t.stored;
        if (given != 0 && given != TransmissionSum(in.data, in.stx, in.etx, false) &&
            given != TransmissionSum(in.data, in.stx, in.etx, true))
            Report(rt::kError,
                   Format("Transmission checksum mismatch: file [%04X], computed [%04X]", given,
                          TransmissionSum(in.data, in.stx, in.etx, false)),
                   nullptr, false);
    }
}

// Returns normally at ETX alone; running out of text is an error. The order of the fields matters
// because they share one fuse image: F fills it, the preset fuses go on top, and fuse lists write
// over both.
void Engine::ReadJedec(ChainPart& part, const std::string& path)
{
    JedecCursor in;
    NoteInput(path, "JEDEC");
    if (!in.Load(path))
        Report(rt::kError, "JEDEC/Vector file NULL", nullptr, false);
    JdfMap& m = *part.map;
    PartWork& w = *part.work;
    if (SkipTo(in, 2) != 1)
        BadData("No STX", in);
    // The cursor already stands behind the STX byte, so its offset is one less. The same holds for
    // ETX below.
    in.stx = in.Pos() - 1;
    // Some fitters put the fuse count into the design field; it is checked like any other.
    jesd3::DesignField design;
    // The design text has no field letter and runs up to the first star, so it must be read before
    // the loop starts judging letters.
    const jesd3::Status ds = jesd3::ReadDesignField(in, kMaxFuses * 16L, design);
    if (ds == jesd3::Status::kEndOfFile)
        BadData("No STX", in);
    if (ds == jesd3::Status::kBadChar)
        BadData("Looking for '*'", in);
    // A fuse count found here is provisional: a later QF field overwrites it.
    if (design.hasQf)
        w.qfValue = static_cast<long>(design.qf);
    bool fSeen = false, initApplied = false, uSeen = false;
    std::string cText;
    auto skipStar = [&]() {
        if (SkipTo(in, '*') != 1)
            BadData("Looking for '*'", in);
    };
    // Gives a pointer into the map's own vector, so JedecLetterField changes the values kept
    // there. The first field with the letter wins; null means the device has none.
    auto fieldFor = [&](char letter) -> FuseField* {
        for (FuseField& f : m.fuseFields)
            if (f.letter == letter)
                return &f;
        return nullptr;
    };
    for (;;) {
        int c = in.Get();
        if (c < 0)
            BadData("No ETX", in);
        if (c == 3) {
            in.etx = in.Pos() - 1;
            // Comes after the last field, when the fuse image is final. A U field in the file
            // takes precedence.
            if (!uSeen)
                DefaultUsercode(part);
            CheckJedecSums(part, in, cText);
            return;
        }
        if (IsSeparator(c))
            continue;
        FuseField* field = std::isalpha(c) && c != 'L' ? fieldFor(static_cast<char>(c)) : nullptr;
        // The listed letters keep their JEDEC meaning in the switch even if the map has a field of
        // that name. Any other letter, G among them, goes to the map's field first, so the
        // security fuse case below is reached only when the map has no G field.
        if (field && (c == 'E' || c == 'U' ||
                      (c != 'C' && c != 'F' && c != 'N' && c != 'P' && c != 'Q' && c != 'T' && c != 'V' && c != 'X'))) {
            // On a matrix device a field of a kind other than 1 carries an address before its
            // digits, so the fuse list reader takes it.
            if (m.matrix && field->kind != 1) {
                JedecLField(part, in, field->first);
            } else {
                JedecLetterField(part, in, *field, static_cast<char>(c));
            }
            if (c == 'U')
                uSeen = true;
            continue;
        }
        switch (c) {
        // The text is just collected here, since fuses may still follow; CheckJedecSums judges it
        // at ETX. White space is left out and characters past the seventh are dropped. Clearing
        // first means the last C field counts.
        case 'C': {
            cText.clear();
            for (;;) {
                int d = in.Get();
                if (d < 0)
                    Report(rt::kError, "Field must end with '*'", nullptr, false);
                if (d == '*')
                    break;
                if (!jesd3::IsWhite(d) && cText.size() < 7)
                    cText.push_back(static_cast<char>(d));
            }
            w.checksumText = cText;
            break;
        }
        case 'F': {
            if (fSeen)
                BadData("Specify F field only once", in);
            fSeen = true;
            int d = in.Get();
            if (d != '0' && d != '1')
                BadData("F0/1 only", in);
            // Fills eight fuses per byte over the whole image, so it replaces whatever was there,
            // and ApplyInitSet has to follow it.
            std::fill(w.fuseImage.begin(), w.fuseImage.end(), d == '1' ? 0xFF : 0x00);
            skipStar();
            ApplyInitSet(part, 0);
            initApplied = true;
            break;
        }
        case 'L':
            // The preset fuses are laid down once, before the first fuse list.
            if (!initApplied) {
                ApplyInitSet(part, 0);
                initApplied = true;
            }
            JedecLField(part, in, 0);
            break;
        case 'P': JedecPField(part, in); break;
        // QF is kept for the check at ETX, while the number after QP is read and dropped. Where no
        // number was read, ended is still false and the field is skipped to its star.
        case 'Q': {
            int d = in.Get();
            bool ended = false;
            if (d == 'F' || d == 'P') {
                long n = ReadNumber(in, nullptr, true, &ended);
                if (d == 'F')
                    w.qfValue = n;
            } else if (d != 'V') {
                Report(rt::kWarning, Format("Unknown Q[%c] field", d < 32 ? '?' : d), nullptr, false);
            }
            if (!ended)
                skipStar();
            break;
        }
        case 'T': JedecTField(part, in); break;
        case 'X': {
            int d = in.Get();
            if (d != '0' && d != '1')
                BadData("F0/1 only", in);
            w.xValue = d - '0';
            skipStar();
            break;
        }
        case 'G': {
            // The security fuse.
            int d = in.Get();
            while (d >= 0 && jesd3::IsWhite(d))
                d = in.Get();
            // One digit is looked at: "G2*" stores 2. Without a digit the earlier setting stays.
            if (d >= '0' && d <= '9')
                w.securityFuse = d - '0';
            // In an empty field "G*" the star is already consumed, and skipping again would lose
            // the next field.
            if (d != '*')
                skipStar();
            break;
        }
        // Notes and vectors end up here and are passed over, as are E and U when the map has no
        // such field.
        default:
            if (SkipTo(in, '*') != 1)
                Report(rt::kError, "Field must end with '*'", nullptr, false);
            break;
        }
    }
}

// Builds the converted text in memory before the output is opened, so an input error leaves no
// output behind. E, T, U and P fields are left out, the pin count is replaced, and a new
// transmission checksum is appended. Returns 0 on success and -1 on failure.
int Engine::ConvertJedec(ChainPart& part, const std::string& outPath)
{
    // Kept so that an error counted without an exception still turns the result into -1.
    const int before = m_errorCount;
    std::string out;
    try {
        JedecCursor in;
        if (!in.Load(part.jedecName))
            Report(rt::kError, "JEDEC/Vector file NULL", nullptr, false);
        const JdfMap& m = *part.map;
        // Brings line ends to CR LF: an incoming CR is dropped and each LF gets one in front, so
        // "\n" and "\r\n" come out alike.
        auto echo = [&](int c) {
            if (c == '\r')
                return;
            if (c == '\n')
                out += '\r';
            out += static_cast<char>(c);
        };
        auto copyThroughStar = [&]() {
            for (;;) {
                int d = in.Get();
                if (d < 0)
                    Report(rt::kError, "Field must end with '*'", nullptr, false);
                echo(d);
                if (d == '*')
                    return;
            }
        };
        auto skipStar = [&]() {
            if (SkipTo(in, '*') != 1)
                BadData("Looking for '*'", in);
        };
        for (;;) {
            int c = in.Get();
            if (c < 0)
                BadData("No STX", in);
            echo(c);
            if (c == 2)
                break;
        }
        // Placed right behind STX, where the design text stands, so the notice needs no field
        // letter of its own.
        out += Format("\r\nNotice: This (%s) JEDEC map was converted from a (%s) map\r\n", m.mapName.c_str(),
                      part.jdfName.c_str());
        bool fSeen = false;
        for (;;) {
            int c = in.Get();
            if (c < 0)
                BadData("No ETX", in);
            if (c == 3) {
                echo(c);
                break;
            }
            switch (c) {
            case '\t':
            case '\n':
            case '\r':
            case ' ':
            case '*': echo(c); break;
            // Dropped whole, with the star, so nothing of the field reaches the copy.
            case 'E':
            case 'T':
            case 'U': skipStar(); break;
            case 'F':
                if (fSeen)
                    BadData("Specify F field only once", in);
                fSeen = true;
                echo(c);
                copyThroughStar();
                break;
            case 'P': JedecPField(part, in); break;
            case 'Q': {
                int d = in.Get();
                if (d == 'F' || d == 'V') {
                    echo('Q');
                    echo(d);
                    copyThroughStar();
                } else if (d == 'P') {
                    bool ended = false;
                    ReadNumber(in, nullptr, true, &ended);
                    if (!ended)
                        skipStar();
                    // Whatever count the file gave, the map's own pin count is written. The old
                    // number is still read, so that a malformed one is caught.
                    out += Format("QP%ld*", m.mapPinCount);
                } else {
                    Report(rt::kWarning, Format("Unknown Q[%c] field", d < 32 ? '?' : d), nullptr, false);
                    skipStar();
                }
                break;
            }
            // The vector number is removed and the pin states are kept: "V0001 10HL*" becomes "V
            // 10HL*". A number closed directly by a star is refused, since no states would follow.
            case 'V': {
                bool ended = false;
                ReadNumber(in, nullptr, false, &ended);
                out += "V ";
                copyThroughStar();
                break;
            }
            default: // C, L, N, X and every other field are kept as they are
                echo(c);
                copyThroughStar();
                break;
            }
        }
        // The sum must wait until the text is complete up to ETX. Its four digits go behind ETX,
        // outside the range they cover.
        const jesd3::Transmission t = jesd3::FindTransmission(out);
        if (!t.hasStx)
            Report(rt::kError, "cannot find STX", nullptr, false);
        if (!t.hasEtx)
            Report(rt::kError, "cannot find ETX", nullptr, false);
        out += Format("%04X\r\n", TransmissionSum(out, t.stx, t.etx, true));
        // The copy is made whole beside its place and never over the file it copies.
        if (bkit::IsSameFile(outPath, part.jedecName))
            Report(rt::kError, bkit::SameFileText("converted JEDEC", outPath, "JEDEC", part.jedecName), nullptr, false);
        if (m_opt->prompt && ::access(outPath.c_str(), F_OK) == 0)
            AskOverwrite(outPath);
        platform::AtomicFile file;
        if (!file.Open(outPath))
            CannotOpen(outPath, true, nullptr);
        std::fwrite(out.data(), 1, out.size(), file.Stream());
        if (!file.Commit())
            Report(rt::kError, Format("(%s) %s", ProgramName().c_str(), file.GetError().c_str()), nullptr, false);
    } catch (const RunStop&) {
        // Both exceptions end here as a return value, so a failed conversion does not unwind into
        // the caller.
        return -1;
    } catch (const UnitError&) {
        return -1;
    }
    return m_errorCount == before ? 0 : -1;
}

// Sums the array bytes and then the named fields as if they continued the array. The index i
// starts at checksumFuses and runs on across fields, so the order of fuseFields affects the
// result. With 20 checksummed fuses the first field bit has weight 1 << (20 % 8), which is 16.
std::string Engine::FuseChecksum(ChainPart& part, int image)
{
    const JdfMap& m = *part.map;
    std::vector<std::uint8_t>& img = Image(part, image, "FuseChecksum");
    unsigned s = jesd3::FuseChecksum(img.data(), img.size(), static_cast<std::uint64_t>(m.checksumFuses),
                                     jesd3::BitOrder::kLsbFirst);
    long i = m.checksumFuses;
    for (const FuseField& f : m.fuseFields) {
        if (f.letter == ' ' || f.checksum == 0)
            continue;
        const long d = f.StartFuse();
        for (long j = 0; j < f.length; ++j, ++i)
            if (FuseBit(11, 0, d + j, image, part))
                s += 1u << (i % 8);
    }
    // The sum is kept to 16 bits, so 0x10001 becomes 0001. The text and m_lastChecksum both come
    // from the reduced value.
    s &= 0xFFFF;
    m_lastChecksum = s;
    return Format("%04X", s);
}

// Writes fuse image 0 or image 1, as useFuseImage says, in the form ReadJedec accepts. The text is
// built whole and handed over in one call.
void Engine::WriteJedecImage(ChainPart& part, int kind, const std::string& path, bool useFuseImage)
{
    if (kind != 0)
        Report(rt::kError, "CJD", nullptr, false);
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    const int image = useFuseImage ? 0 : 1;
    std::FILE* f =
        useFuseImage ? OpenOutput(path, 'c', "JEDEC image", false) : OpenOutput(path, 'a', kReadBackRole, false);
    std::string s;
    // Five characters for every four fuses, digits and space, plus room for the header. It is an
    // estimate; the string grows if the line addresses need more.
    s.reserve(static_cast<std::size_t>(m.checksumFuses) * 5 / 4 + 1024);
    s += '\x02';
    s += "\n";
    const std::string design = m_hasEntry && !m_entry.designName.empty() ? m_entry.designName : part.jedecName;
    s += Format("DESIGN NAME: %s\n", design.c_str());
    std::string device = m_hasEntry && !m_entry.deviceName.empty() ? m_entry.deviceName : part.jdfName;
    s += Format("DEVICE NAME: %s\n", device.c_str());
    if (m_hasEntry && !m_entry.version.empty())
        s += Format("VERSION: %s\n", m_entry.version.c_str());
    s += Format("CREATION DATE: %s\n*\n", TimeStamp("NoMSG").c_str());
    // QF names the checksummed fuses and not the full count, which is why CheckJedecSums accepts
    // both numbers.
    s += Format("\nQF%ld*\nQP%ld*\nF0*\n", m.checksumFuses, m.pinCount);
    for (long n = 0; n < m.checksumFuses; ++n) {
        long inLine = n % m.lineFuses;
        if (inLine == 0)
            s += Format("\nL%07ld", n);
        // At the start of a line this also puts the space between address and digits. Without it
        // ReadNumber would read the first fuses as part of the address. With 16 fuses a line, the
        // second line begins "L0000016 ".
        if (inLine % 4 == 0)
            s += ' ';
        s += FuseBit(11, 0, n, image, part) ? '1' : '0';
        // The second condition closes a last line that is shorter than the others.
        if (inLine == m.lineFuses - 1 || n == m.checksumFuses - 1)
            s += '*';
    }
    for (const FuseField& fd : m.fuseFields) {
        if (fd.letter == ' ' || fd.letter == 'L' || fd.checksum == 0)
            continue;
        s += '\n';
        s += fd.letter;
        // ReadJedec reads such a field through JedecLField, which expects an address first. Zero
        // means the start of the field.
        if (fd.letter == 'E' && fd.kind == 0 && m.matrix)
            s += "0000000\n ";
        const long d = fd.StartFuse();
        long inText = 0;
        for (long j = 0; j < fd.length; ++j) {
            if (inText > 0 && inText % 4 == 0)
                s += ' ';
            s += FuseBit(11, 0, d + j, image, part) ? '1' : '0';
            if (++inText == m.textWidth) {
                s += "\n ";
                inText = 0;
            }
        }
        s += '*';
    }
    // The checksum is taken from the image just printed, so digits and sum belong together.
    s += Format("\nN Checksum*\nC%s*\n%c", FuseChecksum(part, image).c_str(), 3);
    // The test bits stand behind ETX, where ReadJedec has already returned, so they are
    // information for the reader of the file and are not loaded back.
    if (useFuseImage && m.testBitCount > 0) {
        static const char* names[] = {"TE", "TP", "TV", "TF"};
        static const int order[] = {0, 1, 2, 3};
        for (int k : order) {
            if (w.testBits[k].empty())
                continue;
            s += '\n';
            s += names[k];
            for (std::size_t i = 0; i < w.testBits[k].size(); ++i) {
                if (i % 4 == 0)
                    s += ' ';
                s += w.testBits[k][i] ? '1' : '0';
            }
            s += '*';
        }
        s += "\nN === End of JEDEC information section*\n";
    }
    Out(f, s);
}

} // namespace fmap
