/*
 * Writes a part's fuse map as rows of text digits, either as a .cjf file or in GenRad form, and
 * reads such rows back into memory. BuildRowFileRow assembles one row in the shared rowBits buffer
 * and WriteRowFile prints it before the next row overwrites it. ReadRowFile fills rowImages from a
 * .cjf file or from an erase/init file of the database. RowDigits holds both directions of the
 * digit format, so digit order and padding must be changed on both sides together.
 */
#include <algorithm>
#include <cctype>

#include "fusemap/engine/EngineInternal.h"

namespace fmap {

using rt::Format;

void Engine::RowDigits(std::FILE* f, const std::vector<int>& bits, long count, std::uint8_t* bytes, long byteCount,
                       int mode, int digitBits, bool msbFirst, const std::string& name)
{
    if (mode == 0) {
        // The range also protects the divisions by digitBits below.
        if (digitBits < 1 || digitBits > 8)
            Report(rt::kError, Format("CDO[%d]", digitBits), nullptr, false);
        std::string s;
        s.reserve(static_cast<std::size_t>(count / digitBits + 8));
        int digit = 0;
        long digits = 0;
        auto emit = [&]() {
            s += Format("%x", digit);
            digit = 0;
            if (++digits % 80 == 0)
                s += '\n';
        };
        for (long i = 0; i < count; ++i) {
            int pos = static_cast<int>(i % digitBits);
            // Bits past the end of the vector count as 0. The bits 1,0,0,0 give digit 1 with the
            // lowest bit first and 8 with msbFirst.
            if (i < static_cast<long>(bits.size()) && bits[static_cast<std::size_t>(i)] == 1)
                digit |= msbFirst ? 1 << (digitBits - pos - 1) : 1 << pos;
            if (pos == digitBits - 1)
                emit();
        }
        // A started digit is finished with zero bits. Otherwise a row that does not fill its last
        // byte gets an extra 0: 12 columns in hex give three digits and the padding, the four
        // digits ReadRowFile expects.
        if (count % digitBits != 0)
            emit();
        else if (count % 8 != 0)
            s += '0';
        // When the last digit completed a line of 80, emit has already written the line end.
        if (count % (80L * digitBits) != 0) {
            if (msbFirst)
                s += ';';
            s += '\n';
        }
        Out(f, s);
        return;
    }
    if (mode == 1) {
        // 'count' is the number of digits to read.
        long done = 0;
        std::fill(bytes, bytes + byteCount, 0);
        // The second condition stops the reading before a digit would land behind the row's bytes.
        while (done < count && done / 2 < byteCount) {
            int c = std::fgetc(f);
            if (c == EOF)
                Report(rt::kError, "RdCondEOF", nullptr, false);
            // White space is not counted, so line breaks may fall anywhere among the digits.
            if (std::isspace(c))
                continue;
            int v = std::isdigit(c) ? c - '0' : (std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : -1);
            if (v < 0)
                Report(rt::kError,
                       Format("Invalid (%s) file for (%s):(%u)", ".cjf", name.c_str(), static_cast<unsigned>(c)),
                       nullptr, false);
            // The first digit of a pair is the low half of the byte, so "18" becomes 0x81. This
            // matches the writer, whose first digit carries the first four columns.
            bytes[done / 2] |= static_cast<std::uint8_t>(done % 2 == 0 ? v : v << 4);
            ++done;
        }
        return;
    }
    // Packs bits into bytes without touching a file, lowest bit first: bit 10 goes to byte 1 under
    // mask 4. Missing bits stay 0.
    if (mode == 2) {
        std::fill(bytes, bytes + byteCount, 0);
        for (long i = 0; i < count && i / 8 < byteCount && i < static_cast<long>(bits.size()); ++i)
            if (bits[static_cast<std::size_t>(i)] & 1)
                bytes[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        return;
    }
    Report(rt::kError, Format("CDO:0/1:%d", mode), nullptr, false);
}

// The row builder of the row files: one programming row in column order.
void Engine::BuildRowFileRow(ChainPart& part, long r)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    std::fill(w.rowBits.begin(), w.rowBits.end(), 1);
    if (!m.IsArrayRow(r)) {
        if (!m.IsArchRow(r))
            Report(rt::kError, "w_Array+Arch", nullptr, false);
        // Architecture rows start from zeros, while array rows start from the ones set above. The
        // three fillers work on the row before it is turned round, so the reversal must come last.
        std::fill(w.rowBits.begin(), w.rowBits.end(), 0);
        PlaceFuseFields(part, r, 0, false, false);
        PlaceArchMap(part, r);
        // The row number is passed relative to the first architecture row: row 130 with the first
        // at 128 is passed as 2.
        ArchRowFill(part, 0, r - m.archFirstRow, false, true);
        std::reverse(w.rowBits.begin(), w.rowBits.end());
        return;
    }
    if (m.glbColumns > 0 || m.archInArrayRows > 0) {
        std::fill(w.rowBits.begin(), w.rowBits.end(), 1);
        PlaceFuseFields(part, r, 0, false, false);
        std::reverse(w.rowBits.begin(), w.rowBits.end());
    }
    BuildArrayRow(part, r, "wGLB_col", Check());
    if (m.archMode == 1) {
        // The finished row is turned back so that PlaceFuseFields sees the orientation it has in
        // the other branches, then turned again. The two reversals cancel out for the bits it
        // leaves alone.
        std::reverse(w.rowBits.begin(), w.rowBits.end());
        PlaceFuseFields(part, r, 0, false, false);
        std::reverse(w.rowBits.begin(), w.rowBits.end());
    }
}

void Engine::WriteRowFile(ChainPart& part)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    const bool grd = m_opt->genrad;
    const std::string path = rt::ReplaceExtension(part.jedecName, grd ? ".grd" : ".cjf");
    // A rerun replaces the file: appended rows would make it unreadable.
    std::FILE* f = OpenOutput(path, m_opt->prompt ? 'c' : 'a', grd ? "GenRad data" : "converted JEDEC", false);
    // A .cjf file is written with four bits a digit, which ReadRowFile relies on; the radix option
    // applies to GenRad output alone.
    int digitBits = 4;
    if (grd) {
        switch (m_opt->radix) {
        case 'B': digitBits = 1; break;
        case 'H': digitBits = 4; break;
        case 'O': digitBits = 3; break;
        default: Report(rt::kError, Format("DSz[%c]", m_opt->radix), nullptr, false);
        }
        std::string h = Format("-- GenRad programmable device data format\n-- %s", TimeStamp("GenRad").c_str());
        h += Format("\nPROGRAM_NAME %s;", part.jedecName.c_str());
        h += Format("\nDEVICE %s", part.jdfName.c_str());
        // Values 1 and 2 are named in the header, zero or less writes nothing, and anything higher
        // is an error.
        if (w.securityFuse == 1 || w.securityFuse == 2)
            h += Format(" S%d", w.securityFuse);
        else if (w.securityFuse > 2)
            Report(rt::kError, Format("SecFuse [%d]", w.securityFuse), nullptr, false);
        h += ";\nARRAY array_1; ";
        Out(f, h);
    }
    auto writeRow = [&](long row) {
        if (grd)
            Out(f, Format("\nROW %ld;\nDATA %c\n", row, m_opt->radix));
        // The grd flag also selects the digit order: GenRad digits carry the first column in their
        // highest bit.
        RowDigits(f, w.rowBits, m.columnCount, nullptr, 0, 0, digitBits, grd, path);
        if (grd)
            Out(f, "END ROW;");
    };
    for (long r = 0; r < m.rowCount; ++r) {
        BuildRowFileRow(part, r);
        writeRow(r);
    }
    // The extra row goes out after the regular ones; ReadRowFile counts one more row at the end
    // for it.
    if (m.extraRow != -1) {
        std::fill(w.rowBits.begin(), w.rowBits.end(), 0);
        PlaceFuseFields(part, -10, 0, false, false);
        std::reverse(w.rowBits.begin(), w.rowBits.end());
        writeRow(-10);
    }
    if (grd)
        Out(f, Format("\nEND %s;", part.jedecName.c_str()));
}

// Kind 0 reads the part's own .cjf file, kind 1 the device's erase/init file. The file must hold
// exactly the rows of the device, with nothing but white space after them.
void Engine::ReadRowFile(ChainPart& part, int kind)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    std::string path;
    std::FILE* f = nullptr;
    if (kind == 0) {
        path = rt::ReplaceExtension(part.jedecName, ".cjf");
        f = OpenInput(path, "converted JEDEC");
        if (!f)
            Report(rt::kError, "Convert JEDEC files with -c before running with -u option", nullptr, false);
    } else if (kind == 1) {
        path = rt::ReplaceExtension(part.jdfName, ".ini");
        std::string found;
        f = OpenInDatabase(path, &found);
        if (!f)
            Report(rt::kError,
                   Format("Erase/init file [%s] not found; program part w/ JEDEC file [%s]", path.c_str(),
                          rt::ReplaceExtension(part.jdfName, ".j_0").c_str()),
                   nullptr, false);
        path = found;
        NoteInput(path, "erase/init", f);
    } else {
        Report(rt::kError, "Rcf", nullptr, false);
    }
    // Closes the file on every way out, including the exceptions raised by error reports further
    // down.
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    const long rows = w.rowTotal + (m.extraRow != -1 ? 1 : 0);
    if (rows < 1 || w.rowBytes < 1)
        Report(rt::kError, Format("RCF[%ld:%ld]", rows, w.rowBytes), nullptr, false);
    const std::size_t size = static_cast<std::size_t>(rows * w.rowBytes);
    // The two buffers exist together or not at all. Existing ones must have the exact size and are
    // cleared for reuse; otherwise both are created. Only rowImages receives the digits read
    // below.
    const bool haveRow = !w.rowImages.empty(), haveLoad = !w.loadImages.empty();
    if (haveRow && haveLoad) {
        if (w.rowImages.size() != size)
            Report(rt::kError, "RdJD/rval", nullptr, false);
        if (w.loadImages.size() != size)
            Report(rt::kError, "RdLD/rval", nullptr, false);
        std::fill(w.rowImages.begin(), w.rowImages.end(), 0);
        std::fill(w.loadImages.begin(), w.loadImages.end(), 0);
    } else if (!haveRow && !haveLoad) {
        w.rowImages.assign(size, 0);
        w.loadImages.assign(size, 0);
    } else {
        Report(rt::kError, "J&L!NULL", nullptr, false);
    }
    // Counts the digits the writer produces, padding included: 16 columns give 4, 12 give 3 + 1
    // and 10 give 2 + 1. A wrong count would shift every following row.
    const long digits = m.columnCount / 4 + (m.columnCount % 8 != 0 ? 1 : 0);
    for (long r = 0; r < rows; ++r)
        RowDigits(f, {}, digits, w.rowImages.data() + r * w.rowBytes, w.rowBytes, 1, 4, false, path);
    int c = std::fgetc(f);
    // The writer ends a row with a line end, so a file that stops right after its last digit is
    // taken as cut short.
    if (c == EOF)
        Report(rt::kError, Format("(%s) prematurely NULL", path.c_str()), nullptr, false);
    while (c != EOF) {
        if (!std::isspace(c))
            Report(rt::kError, Format("Invalid (%s)", path.c_str()), nullptr, false);
        c = std::fgetc(f);
    }
}

} // namespace fmap
