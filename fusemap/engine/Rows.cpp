/*
 * Builds, row by row, the bit vectors that program and verify a part, and turns bits read back
 * from it into a fuse image. PreparePart sizes the images and loads the JEDEC data, ProgramPart
 * lays out the programming rows, and ProcessRows either writes expected rows with their masks or
 * stores response bits by fuse number. The row steps share the scratch vectors in PartWork,
 * chiefly rowBits and physBits, so a step depends on what earlier ones left there and on whether
 * the vector is currently reversed. Response bits pass through a one-bit lookahead, m_curBit,
 * primed for a row by StartResponseBits and advanced by TakeBit.
 */
#include <algorithm>

#include "fusemap/engine/EngineInternal.h"

namespace fmap {

using rt::Format;

namespace {
void Fill(std::vector<int>& v, int value)
{
    std::fill(v.begin(), v.end(), value);
}
void Reverse(std::vector<int>& v)
{
    std::reverse(v.begin(), v.end());
}
} // namespace

// ---------------------------------------------------------------- preparation

void Engine::PreparePart(ChainPart& part, int mode)
{
    // The three images are reset to zero in any mode. Mode 1 alone goes on to load the JEDEC file
    // and apply the edits, so other modes start from blank fuses.
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    // Rounds up to whole bytes: 8 fuses take (8 + 7) / 8 = 1 byte and 9 take 2.
    const std::size_t bytes = static_cast<std::size_t>((m.fuseCount + 7) / 8);
    w.fuseImage.assign(bytes, 0);
    w.readImage.assign(bytes, 0);
    w.touchedMap.assign(bytes, 0);
    if (part.jedecName.empty())
        Report(rt::kError, Format("[%s]:No JEDEC info", part.label.c_str()), nullptr, false);
    if (mode != 1)
        return;
    ReadJedec(part, part.jedecName);
    // Taken before the edit steps below, so that the checksum covers the image as ReadJedec left
    // it.
    w.checksumText = FuseChecksum(part, 0);
    if (!m_opt->Marker()) {
        ApplyXSet(part, 0, 0);
        ApplySwapSet(part, 0);
        ApplyInvertSet(part, 0, false, 0);
    }
    if ((m_opt->debug & 4) && m_hasEntry && !m_entry.jedecImage.empty())
        WriteJedecImage(part, 0, m_entry.jedecImage, true);
}

// ---------------------------------------------------------------- row records

void Engine::WriteRow(FileChannel* ch, long row, const std::vector<int>& bits, long width, bool reversed)
{
    // A null channel or stream makes the call do nothing, so callers need not test whether an
    // output is open. Besides real row numbers, the passes use -1 for the usercode and -2 for the
    // extra row, and ReadResponseRow is given the same numbers.
    if (!ch || !ch->stream)
        return;
    std::string s = Format("\nRow %ld\tWidth %ld", row, width);
    // Five characters for every four elements cover the digits and their separators: width 120
    // reserves 150 plus 4 beyond the header.
    s.reserve(s.size() + static_cast<std::size_t>(width) * 5 / 4 + 4);
    const long n = std::min<long>(width, static_cast<long>(bits.size()));
    for (long k = 0; k < width; ++k) {
        // Sixty elements go on a line, in groups of four. The test for 60 comes first because a
        // multiple of 60 is also a multiple of 4 and would otherwise get a space instead of a new
        // line.
        if (k % 60 == 0)
            s += '\n';
        else if (k % 4 == 0)
            s += ' ';
        // Reversal counts from the last stored element. With 6 bits and width 8, k = 0 reads index
        // 5, k = 5 reads index 0, and k = 6 and 7 give -1 and -2, which are written as 0. A short
        // vector is thus padded at the end of the record in both directions.
        long i = reversed ? n - 1 - k : k;
        int v = (i >= 0 && i < n) ? bits[static_cast<std::size_t>(i)] : 0;
        if (v == 0 || v == 1)
            s += static_cast<char>('0' + v);
        else
            s += Format("%d", v);
    }
    Out(ch->stream, s);
}

void Engine::ReadResponseRow(FileChannel& ch, std::vector<int>& bits, long row, long width)
{
    // The leading integer must equal the row being asked for, so the records have to stand in the
    // order in which the pass reads them.
    long n = m_scanner.ReadInteger(true, ch);
    if (n != row)
        Report(rt::kError, Format("Response row data error [%ld | %ld]", row, n), &ch, false);
    bits.assign(static_cast<std::size_t>(std::max<long>(width, 0)), 0);
    long count = 0;
    // With ReadFlag set, a row ends as soon as its element count is reached, so a zero-width row
    // is complete before a character is read. Without the flag, a '.' ends the row.
    if (m_opt->ReadFlag() && count == width)
        return;
    for (;;) {
        int c = m_scanner.NextChar(ch);
        if (c == ' ' || c == '\t')
            continue;
        if (c == '.' && !m_opt->ReadFlag()) {
            if (count != width)
                Report(rt::kError, Format("Row [%ld]: Incorrect element count", row), &ch, false);
            return;
        }
        if (c == '0' || c == '1') {
            if (count >= width)
                Report(rt::kError, Format("Row [%ld] element count exceeded", row), &ch, false);
            bits[static_cast<std::size_t>(count++)] = c - '0';
            if (m_opt->ReadFlag() && count == width)
                return;
            continue;
        }
        // Codes below 32, negative ones included, are shown as '?' to keep the message printable.
        Report(rt::kError, Format("Row [%ld]: Invalid element [%c]", row, c < 32 ? '?' : c), &ch, false);
    }
}

void Engine::StartResponseBits()
{
    // Must run after the row has been read and reversed and before the first TakeBit, because it
    // takes the first element at once. With no response open the current bit is a constant 1; with
    // an empty row it is -1.
    m_responseCursor = 0;
    m_curBit = 1;
    if (m_responseOpen)
        m_curBit = m_responseCursor < static_cast<long>(m_responseRow.size())
                       ? m_responseRow[static_cast<std::size_t>(m_responseCursor++)]
                       : -1;
}

int Engine::TakeBit()
{
    // Returns the bit that was current and moves the lookahead on. For a response row {0, 1} the
    // calls give 0, 1 and then -1 from there on. Where a caller masks the result with & 1, that
    // end value becomes 1.
    int b = m_curBit;
    m_curBit = 1;
    if (m_responseOpen)
        m_curBit = m_responseCursor < static_cast<long>(m_responseRow.size())
                       ? m_responseRow[static_cast<std::size_t>(m_responseCursor++)]
                       : -1;
    return b;
}

// ---------------------------------------------------------------- row steps

void Engine::ArchFillMask(ChainPart& part, std::vector<int>& bits, long width, long row)
{
    // The mask takes the entry's value and the listed columns take the opposite one, counted from
    // the end. With value 1, width 8 and columns {0, 3}, indexes 7 and 4 become 0 and the other
    // six stay 1.
    const JdfMap& m = *part.map;
    RangeCheck(0, row, static_cast<long>(m.archFills.size()), Format("M4k[%ld]", row));
    const ArchFillEntry& e = m.archFills[static_cast<std::size_t>(row)];
    if (e.value != 0 && e.value != 1)
        Report(rt::kError, Format("[%ld]: Only 0/1", row), nullptr, false);
    // Clamped so that a vector shorter than the requested width is not overrun; the columns below
    // are then counted from the shorter width.
    width = std::min<long>(width, static_cast<long>(bits.size()));
    std::fill(bits.begin(), bits.begin() + width, static_cast<int>(e.value));
    if (e.mode == -1)
        return;
    const std::vector<long>* list = &e.columns;
    // Mode 1 borrows the column list of another entry but keeps this entry's own value. Only one
    // reference is followed, as the borrowed entry's mode is not looked at.
    if (e.mode == 1) {
        RangeCheck(0, e.index, static_cast<long>(m.archFills.size()), Format("M4k0[%ld]", e.index));
        list = &m.archFills[static_cast<std::size_t>(e.index)].columns;
    }
    for (long c : *list) {
        RangeCheck(0, c, width, Format("M4k1[%ld]", c));
        bits[static_cast<std::size_t>(width - c - 1)] = e.value ? 0 : 1;
    }
}

void Engine::ArchRowFill(ChainPart& part, int direction, long archRow, bool mark, bool keyed)
{
    // Direction 0 loads rowBits from fuses. Direction 1 works on the mirrored row, where position
    // p sits at cc - 1 - p, and either adds a mark, stores the bit under its fuse number, or, in
    // generation, sets it to 1 for the mask. Rows at or past mcArchSelect leave rowBits as it was.
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    if (archRow >= m.mcArchSelect)
        return;
    const long cc = static_cast<long>(w.rowBits.size());
    auto apply = [&](long p, long f) {
        if (direction == 0) {
            RangeCheck(0, p, cc, "Colchk");
            w.rowBits[static_cast<std::size_t>(p)] = FuseBit(11, 0, f, 0, part);
            return;
        }
        long q = cc - 1 - p;
        RangeCheck(0, q, cc, "Colchk");
        int& t = w.rowBits[static_cast<std::size_t>(q)];
        // Adding 10 keeps the bit readable beside the mark: 0 becomes 10 and 1 becomes 11.
        // VerifyRowPhysical takes the marks off again and reports other values, so a position must
        // not be marked twice.
        if (mark)
            t += 10;
        else if (!m_opt->Generation())
            FuseBit(10, t & 1, f, 1, part);
        else
            t = 1;
    };
    const long auxCount = static_cast<long>(m.auxTable.size());
    if (m.PairCount() <= 0) {
        if (m.mcListA.empty() || m.mcListB.empty() || m.altPairA.empty() || m.altPairB.empty())
            Report(rt::kError, "CM5", nullptr, false);
        // More than one selTable slot can hold the same archRow, so the scan goes on after a
        // match.
        for (long i = 0; i < static_cast<long>(m.selTable.size()); ++i) {
            if (m.selTable[static_cast<std::size_t>(i)] != archRow)
                continue;
            RangeCheck(0, i, m.mcArchSelect, "ARCH_CNT");
            long x = direction == 1 ? At(m.mcListB, i, "ARCH_CNT") : At(m.mcListA, i, "ARCH_CNT");
            RangeCheck(0, x, m.AltPairCount(), "CM5");
            for (long j = 0; j < auxCount; ++j)
                for (long k = 0; k < m.featureEnd; ++k) {
                    // Positions follow a start and a stride, and fuses step by mcArchSelect. With
                    // an aux entry of 0, start 5 and stride 4, k = 2 is position 13; with i = 3, a
                    // colTable entry of 100 and mcArchSelect 8, its fuse is 3 + 100 + 16 = 119.
                    long p = m.auxTable[static_cast<std::size_t>(j)] + m.altPairA[static_cast<std::size_t>(x)] +
                             k * m.altPairB[static_cast<std::size_t>(x)];
                    RangeCheck(0, p, m.columnCount, "Colchk");
                    long f = i + At(m.colTable, j, "Colchk") + k * m.mcArchSelect;
                    apply(p, f);
                }
        }
        return;
    }
    const long pairs = m.PairCount();
    // b is the number of whole groups of featureEnd pairs, and so the step through colTable from
    // one aux entry to the next. With 12 pairs and featureEnd 4, b is 3, and pair 6 of aux entry 1
    // uses t = 6 / 4 + 3 * 1 = 4.
    const long b = pairs / m.featureEnd;
    RangeCheck(0, archRow, static_cast<long>(m.selTable.size()), "ARW");
    for (long i = 0; i < pairs; ++i)
        for (long j = 0; j < auxCount; ++j) {
            const long aux = m.auxTable[static_cast<std::size_t>(j)];
            long p = (direction == 1 || keyed ? m.pairKeys : m.pairColumns)[static_cast<std::size_t>(i)] + aux;
            RangeCheck(0, p, m.columnCount, "SRC");
            long t = i / m.featureEnd + b * j;
            RangeCheck(0, t, static_cast<long>(m.colTable.size()), "ABI");
            long f;
            if (m.mcArchAbsent == 1) {
                f = m.colTable[static_cast<std::size_t>(t)] + m.selTable[static_cast<std::size_t>(archRow)] +
                    (i % m.featureEnd) * m.mcArchSelect;
            } else {
                // Finds the block that holds pair i when blocks differ in size. With counts {3,
                // 5}, pair 4 gives k = 1, start = 3 and offset 1 inside the block; pair 8 lies
                // past both blocks and is skipped.
                long start = 0, k = 0;
                const long blocks = static_cast<long>(m.mcArchCounts.size());
                while (k < blocks && i >= start + m.mcArchCounts[static_cast<std::size_t>(k)])
                    start += m.mcArchCounts[static_cast<std::size_t>(k++)];
                if (k >= blocks)
                    continue;
                const auto& fuses = m.mcArchFuses[static_cast<std::size_t>(k)];
                const auto& columns = m.mcArchColumns[static_cast<std::size_t>(k)];
                // The entry at this offset is the limit for archRow, so a shorter column adds
                // nothing to the higher rows.
                if (!(archRow < At(fuses, i - start, "BLK_col")))
                    continue;
                // The sizes of the columns before this one add up to its fuse offset: with {8, 6,
                // 8}, the column at offset 2 starts at 14.
                f = 0;
                for (long q = 0; q < i - start; ++q)
                    f += columns[static_cast<std::size_t>(q)];
                f += m.colTable[static_cast<std::size_t>(t)] + m.selTable[static_cast<std::size_t>(archRow)];
            }
            if (mark && direction == 1) {
                // The value sits at the pairKeys position but is wanted at the pairColumns
                // position, so it is copied across with the mark already added.
                long q1 = cc - 1 - (m.pairColumns[static_cast<std::size_t>(i)] + aux);
                long q2 = cc - 1 - p;
                RangeCheck(0, q1, cc, "Col_i");
                RangeCheck(0, q2, cc, "Col_i");
                w.rowBits[static_cast<std::size_t>(q1)] = w.rowBits[static_cast<std::size_t>(q2)] + 10;
            } else {
                apply(p, f);
            }
        }
}

void Engine::ApplyPlacements(ChainPart& part, long row)
{
    PartWork& w = *part.work;
    // Row ranges are half-open: firstRow 10 with rowCount 2 covers rows 10 and 11. Where
    // placements overlap, the later one in the list wins. Callers reverse rowBits before and after
    // the call, because firstColumn counts from the other end of their vector.
    for (const Placement& p : part.map->placements) {
        if (!(p.firstRow <= row && row < p.firstRow + p.rowCount))
            continue;
        for (long j = 0; j < p.columnCount; ++j)
            At(w.rowBits, p.firstColumn + j, "DO_X_INI") = static_cast<int>(p.value);
    }
}

void Engine::CellInversionCheck(ChainPart& part, long row, long key)
{
    // This changes the row as well as checking it: the listed cells are inverted in place. It has
    // to run once per row and before the row is written, since a second run would undo the first.
    const JdfMap& m = *part.map;
    if (!m.checkInvert)
        return;
    PartWork& w = *part.work;
    for (const CellInvertEntry& e : m.cellInvertSet) {
        if (e.key != key || e.firstRow != row)
            continue;
        for (long j = 0; j < e.count; ++j) {
            // Columns count back from the far end. With columnCount 100, firstColumn 2 and
            // columnStep 3, the positions are 97, 94 and 91.
            long p = m.columnCount - j * e.columnStep - e.firstColumn - 1;
            int& v = At(w.rowBits, p, "chkinv");
            if (v != 0 && v != 1)
                Report(rt::kError, "chkinv", nullptr, false);
            v ^= 1;
        }
    }
}

void Engine::ClearAmBits(ChainPart& part, std::vector<int>& bits, long row)
{
    // ProcessRows passes in a vector of ones, so the row's amSet columns come out as the zeros of
    // the mask.
    for (const AmEntry& e : part.map->amSet) {
        if (e.row != row)
            continue;
        RangeCheck(0, e.column, std::min<long>(part.map->columnCount, static_cast<long>(bits.size())),
                   Format("AMData[%ld]", e.column));
        bits[static_cast<std::size_t>(e.column)] = 0;
    }
}

void Engine::UsercodeStep(ChainPart& part)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    // In modes 1 and 2 the usercode is gathered from single positions of rowBits: with positions
    // {40, 7}, bit 0 comes from index 40 and bit 1 from index 7. The step therefore has to follow
    // the row loop directly, while rowBits still holds what the last row left. The reversal is not
    // undone here.
    if (m.specialUsercodeMode == 1 || m.specialUsercodeMode == 2) {
        Reverse(w.rowBits);
        const auto& pos = m.specialUsercode.positions;
        RangeCheck(0, static_cast<long>(pos.size()), m.usercodeLength + 1, "SpecUCe");
        for (std::size_t v = 0; v < pos.size(); ++v) {
            RangeCheck(0, pos[v], m.specialUsercode.total, "RSpecUCe");
            At(w.usercodeRead, static_cast<long>(v), "SpecUCe") = At(w.rowBits, pos[v], "RSpecUCe");
        }
        // The record comes from specialBits, not from read-back values, so generation stops before
        // the fuse store below.
        if (m_opt->Generation()) {
            WriteRow(m_tdo.get(), -1, w.specialBits, m.specialUsercode.total, false);
            return;
        }
    } else if (m.specialUsercodeMode == 0) {
        if (!CheckIdOrUsercode(part, 1, false))
            Report(rt::kError, "UCodeVer", nullptr, false);
    }
    // Each 'U' field of kind 1 or 3 gets its own copy of the usercode, with bit 0 at the field's
    // start fuse.
    for (const FuseField& f : m.fuseFields) {
        if (!((f.kind == 1 || f.kind == 3) && f.letter == 'U'))
            continue;
        const long d = f.StartFuse();
        for (long j = 0; j < f.length; ++j) {
            RangeCheck(0, j, m.usercodeLength, "VMap");
            FuseBit(10, At(w.usercodeRead, j, "VMap") & 1, d + j, 1, part);
        }
    }
}

// The column part of an array row, as the programming pass and the row files lay it out.
void Engine::BuildArrayRow(ChainPart& part, long r, const char* glbLabel, bool checkArray)
{
    // With glbColumns set, the last glbColumns positions are left alone, so fields placed there
    // beforehand survive. For 108 columns and glbColumns 8, i runs from 8 to 107 and pos from 0 to
    // 99; if columns do not ascend, i = 8 looks up column 99.
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    const long cc = m.columnCount;
    for (long i = m.glbColumns; i < cc; ++i) {
        long c = m.columnsAscending == 1 ? i : cc - 1 - i;
        long fuse = -1;
        long ret = MapFuse(part, r, c, 0, 1, &fuse);
        long pos = m.glbColumns > 0 ? i - m.glbColumns : i;
        if (m.glbColumns > 0 || checkArray)
            RangeCheck(0, pos, cc, m.glbColumns > 0 ? glbLabel : "w_ARR");
        int v;
        // In a map with segments, -2 keeps the bit already in rowBits, which is why the vector
        // must be cleared or loaded with fields before this call. Other negative results take
        // unmappedValue.
        if (ret == -2 && !m.segments.empty())
            continue;
        if (ret < 0)
            v = static_cast<int>(m.unmappedValue);
        else
            v = static_cast<int>(ret);
        w.rowBits[static_cast<std::size_t>(pos)] = v;
    }
}

// ---------------------------------------------------------------- programming pass

int Engine::ProgramPart(ChainPart& part, int mode)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    // Mode 2 lays out no rows. It puts a single 1 at index 0 of the row address, the starting
    // point that ProcessRows shifts along by one place per row.
    if (mode == 2) {
        Fill(w.rowAddress, 0);
        if (!w.rowAddress.empty())
            w.rowAddress[0] = 1;
        return 0;
    }
    if (mode != 0)
        Report(rt::kError, "PrgPrt", nullptr, false);
    const bool jedec = !m_opt->rowFileMode;
    const bool phys = m.physWidth > 0;
    const bool gen = m_opt->Generation();
    if (!m.timedType)
        Fill(phys ? w.physBits : w.rowBits, 0);
    for (long r = 0; r < m.rowCount; ++r) {
        if (jedec) {
            Fill(w.rowBits, 0);
            if (!m.IsArrayRow(r)) {
                if (m.IsArchRow(r)) {
                    // The three loaders share one column order and the reversal turns the finished
                    // row round, so a loader moved below it would put its bits at mirrored
                    // positions.
                    PlaceArchMap(part, r);
                    PlaceFuseFields(part, r, 0, false, false);
                    ArchRowFill(part, 0, r - m.archFirstRow, false, true);
                    Reverse(w.rowBits);
                } else if (m.archFirstRow >= 0) {
                    Report(rt::kError, "Array+Arch", nullptr, false);
                } else if (phys) {
                    Fill(w.physBits, 0); // a row outside the array programs nothing, in either order
                }
            } else {
                // Fields come first: the reversal moves them to the far end, which BuildArrayRow
                // skips when glbColumns is set. Done later, the reversal would turn the array
                // columns round as well.
                if (m.glbColumns > 0 || m.archInArrayRows > 0) {
                    PlaceFuseFields(part, r, 0, false, false);
                    Reverse(w.rowBits);
                }
                BuildArrayRow(part, r, "GLB_col", false);
                // The outer pair of reversals returns rowBits to its earlier order. Between them,
                // ColumnMap carries the row over to physBits, which gets a reversal of its own
                // because it is the vector written out when physWidth is set.
                if (m.archMode == 1) {
                    Reverse(w.rowBits);
                    if (m.physWidth < 1) {
                        PlaceFuseFields(part, r, 0, false, false);
                    } else {
                        ColumnMap(part, r, 0);
                        PlaceFuseFields(part, r, 0, false, false);
                        Reverse(w.physBits);
                    }
                    Reverse(w.rowBits);
                }
            }
        } else {
            // Row images are packed low bit first. Column 10 of row 2, at 14 bytes a row, is bit 2
            // of byte 2 * 14 + 1 = 29.
            for (long c = 0; c < m.columnCount; ++c)
                w.rowBits[static_cast<std::size_t>(c)] =
                    (At(w.rowImages, r * w.rowBytes + c / 8, "CndR") >> (c % 8)) & 1;
            // Row files hold rows in column order; the register takes them in its own order,
            // as the JEDEC path lays them out.
            if (phys) {
                Reverse(w.rowBits);
                ColumnMap(part, r, 0);
                Reverse(w.physBits);
                Reverse(w.rowBits);
            }
        }
        if (gen) {
            if (phys)
                WriteRow(m_tdi.get(), r, w.physBits, m.physWidth, false);
            else
                WriteRow(m_tdi.get(), r, w.rowBits, m.columnCount, false);
        }
    }
    if (m.extraRow != -1) {
        if (m.timedType)
            Report(rt::kError, "ExtraRow", nullptr, false);
        std::vector<int>& target = m.archMode == 1 && phys ? w.physBits : w.rowBits;
        if (jedec) {
            Fill(target, 0);
            // The field step knows the extra row as -10, while its record in the row files is
            // numbered -2.
            PlaceFuseFields(part, -10, 0, false, false);
            Reverse(target);
        } else {
            // The image of the extra row follows the rowTotal ordinary ones, so rowTotal serves as
            // its row index.
            for (long c = 0; c < m.columnCount; ++c)
                w.rowBits[static_cast<std::size_t>(c)] =
                    (At(w.rowImages, w.rowTotal * w.rowBytes + c / 8, "CndR") >> (c % 8)) & 1;
        }
        if (gen)
            WriteRow(m_tdi.get(), -2, target, static_cast<long>(target.size()), false);
    }
    return static_cast<int>(m.rowCount);
}

// ---------------------------------------------------------------- physical-order rows

void Engine::VerifyRowPhysical(ChainPart& part, long row)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    const long cc = m.columnCount;
    const bool jedec = !m_opt->rowFileMode;
    const bool array = m.IsArrayRow(row), arch = m.IsArchRow(row);
    auto mapcol = [&](long i) { return m.columnsAscending == 1 ? i : cc - 1 - i; };
    // Read-back runs the layout in reverse: the response fills physBits, ColumnMap with 1 brings
    // it back to rowBits, and columns that map to a fuse are stored. TakeBit is called physWidth
    // times, even for bits without a fuse, so positions stay in step. The rest of the method
    // serves generation.
    if (!m_opt->Generation()) {
        for (long i = 0; i < m.physWidth; ++i)
            w.physBits[static_cast<std::size_t>(i)] = TakeBit();
        Reverse(w.physBits);
        ColumnMap(part, row, 1);
        Reverse(w.rowBits);
        for (long i = 0; i < cc; ++i) {
            long fuse = -1;
            MapFuse(part, row, mapcol(i), 0, 1, &fuse);
            if (fuse >= 0)
                FuseBit(10, w.rowBits[static_cast<std::size_t>(i)] & 1, fuse, 1, part);
        }
        PlaceFuseFields(part, row, 1, false, false);
        return;
    }
    // 1. mask
    Fill(w.physBits, 0);
    if (jedec) {
        if (array) {
            Fill(w.rowBits, 0);
            ArchFillMask(part, w.maskBits, cc, row);
        } else if (arch) {
            Fill(w.rowBits, 0);
            PlaceFuseFields(part, row, 1, false, false);
            MarkArchMap(part, row, false);
            ArchRowFill(part, 1, row - m.archFirstRow, false, false);
            // Copied out because the data steps below clear and reload rowBits.
            w.maskBits = w.rowBits;
        }
        if (m.glbColumns > 0 || m.archInArrayRows > 0)
            Fill(w.rowBits, 1);
    }
    // 2-3. data
    if (arch) {
        Fill(w.rowBits, 0);
        PlaceArchMap(part, row);
        PlaceFuseFields(part, row, 0, false, true);
        ArchRowFill(part, 0, row - m.archFirstRow, false, true);
        Reverse(w.rowBits);
    }
    if (array) {
        if (m.glbColumns > 0 || m.archInArrayRows > 0) {
            PlaceFuseFields(part, row, 0, false, false);
            Reverse(w.rowBits);
        }
        if (!jedec) {
            // Row files carry no fuses to look up: the row keeps what the row-file step gives it.
            for (long i = 0; i < cc; ++i)
                Report(rt::kWarning, "vPCF", nullptr, false);
        } else {
            for (long i = 0; i < cc; ++i) {
                long fuse = -1;
                long ret;
                if (m.glbColumns <= 0) {
                    ret = MapFuse(part, row, mapcol(i), 0, 1, &fuse);
                } else {
                    // e is the mirrored index, so the last glbColumns positions are skipped and
                    // keep their fields. With 108 columns and glbColumns 8, i = 0 looks up column
                    // 99, i = 99 looks up column 0, and i = 100 gives e = 7 and is skipped.
                    long e = cc - 1 - i;
                    if (e < m.glbColumns)
                        continue;
                    ret = MapFuse(part, row, e - m.glbColumns, 0, 1, &fuse);
                }
                w.rowBits[static_cast<std::size_t>(i)] =
                    ret < 0 ? static_cast<int>(m.unmappedValue) : static_cast<int>(ret);
            }
        }
    }
    // 4-6.
    if (m.archMode == 1) {
        // A round trip: ColumnMap with 0 takes the row to physBits and with 1 brings it back, so a
        // field placed in physical order between the two calls also reaches rowBits.
        Reverse(w.rowBits);
        ColumnMap(part, row, 0);
        PlaceFuseFields(part, row, 0, false, false);
        ColumnMap(part, row, 1);
        Reverse(w.rowBits);
    }
    if (!m.placements.empty()) {
        Reverse(w.rowBits);
        ApplyPlacements(part, row);
        Reverse(w.rowBits);
    }
    if (array && (m.glbColumns > 0 || m.archInArrayRows > 0)) {
        Reverse(w.rowBits);
        PlaceFuseFields(part, row, 0, false, true);
        Reverse(w.rowBits);
    }
    // 7.
    if (!array && !arch)
        Report(rt::kError, "vPCFarch", nullptr, false);
    if (!array && arch)
        CellInversionCheck(part, row, 1);
    // Data and mask go through the same reverse, map, reverse sequence, so that bit k of physMask
    // belongs to bit k of physBits. rowBits stays reversed afterwards, and the row-file branch
    // below relies on that.
    if (array) {
        Reverse(w.rowBits);
        ColumnMap(part, row, 0);
        Reverse(w.physBits);
        Reverse(w.maskBits);
        ColumnMap(part, row, 2);
        Reverse(w.physMask);
    }
    // 9. row-file mode keeps the row in the load images.
    if (!jedec) {
        if (!arch) {
            // Row-file mode skipped the mask step at the top, so the mask is built now. It is
            // reversed to match rowBits, which is still reversed, and columns whose mask is 0 are
            // cleared before the row is turned back.
            ArchFillMask(part, w.maskBits, cc, row);
            Reverse(w.maskBits);
            for (long i = 0; i < cc; ++i)
                if (w.maskBits[static_cast<std::size_t>(i)] == 0)
                    w.rowBits[static_cast<std::size_t>(i)] = 0;
            Reverse(w.rowBits);
        } else {
            Reverse(w.rowBits);
            PlaceFuseFields(part, row, 1, true, false);
            MarkArchMap(part, row, true);
            ArchRowFill(part, 1, row - m.archFirstRow, true, false);
            // The marks decide what is kept: an unmarked 0 or 1 becomes 0, while 10 and 11 go back
            // to 0 and 1. A position marked twice, such as 21, is reported.
            for (long i = 0; i < cc; ++i) {
                int& v = w.rowBits[static_cast<std::size_t>(i)];
                if (v == 0 || v == 1)
                    v = 0;
                else if (v == 10 || v == 11)
                    v -= 10;
                else
                    Report(rt::kError, Format("%ld Rcol[%ld]=[%d]", row, i, v), nullptr, false);
            }
        }
        if (!w.loadImages.empty())
            RowDigits(nullptr, w.rowBits, cc, w.loadImages.data() + row * w.rowBytes, w.rowBytes, 2, 4, false, "");
        return;
    }
    // 8. array rows, 10. architecture rows
    if (array) {
        WriteRow(m_tdo.get(), row, w.physBits, m.physWidth, true);
        WriteRow(m_msk.get(), row, w.physMask, m.physWidth, true);
    } else if (arch) {
        WriteRow(m_tdo.get(), row, w.physBits, m.physWidth, true);
        // The data row has to be written before this point, because the mask is built in a cleared
        // rowBits and then mapped into the same physBits.
        Fill(w.rowBits, 0);
        PlaceFuseFields(part, row, 1, false, false);
        MarkArchMap(part, row, false);
        ArchRowFill(part, 1, row - m.archFirstRow, false, false);
        ColumnMap(part, row, 0);
        WriteRow(m_msk.get(), row, w.physBits, m.physWidth, true);
    }
}

void Engine::VerifyExtraRow(ChainPart& part, int kind)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    const bool phys = m.archMode == 1 && m.physWidth > 0;
    std::vector<int>& target = phys ? w.physBits : w.rowBits;
    const long width = static_cast<long>(target.size());
    const bool gen = m_opt->Generation();
    Fill(target, 0);
    if (!target.empty())
        target[0] = 1;
    // This record is read after the ordinary rows and after the usercode record, if there is one,
    // so it has to stand last in the response.
    if (m_responseOpen) {
        ReadResponseRow(*m_response, m_responseRow, -2, width);
        Reverse(m_responseRow);
    }
    StartResponseBits();
    if (gen) {
        Fill(target, 0);
        PlaceFuseFields(part, -10, 0, false, true);
        Reverse(target);
    }
    if (m.glbColumns > 0 || m.archInArrayRows > 0)
        Fill(target, 0);
    const bool rowFileCase = m_opt->rowFileMode && kind == 1;
    // One bit is taken per position in each case; generation drops it. In the row-file case the
    // first bit goes to the last index, and the method then returns with the row left in target
    // and no fields handled.
    for (long i = 0; i < width; ++i) {
        int b = TakeBit();
        if (rowFileCase)
            target[static_cast<std::size_t>(width - 1 - i)] = b;
        else if (!gen)
            target[static_cast<std::size_t>(i)] = b;
    }
    if (rowFileCase)
        return;
    if (gen) {
        // The order matters: the inversion alters the data, the data is written, and the same
        // vector is then cleared so that the field step below can turn it into the mask.
        CellInversionCheck(part, -10, 1);
        WriteRow(m_tdo.get(), -2, target, width, true);
        Fill(target, 0);
    }
    PlaceFuseFields(part, -10, 1, false, false);
    if (gen)
        WriteRow(m_msk.get(), -2, target, width, true);
}

// ---------------------------------------------------------------- ID and usercode

std::string Engine::BitsToText(const std::vector<int>& bits, int digitBits)
{
    if (digitBits != 4 && digitBits != 8)
        Report(rt::kError, Format("Csz[%d]", digitBits), nullptr, false);
    std::string out;
    const std::size_t n = bits.size();
    // A short group goes first, so that the last bits fill whole digits. The ten bits 1011000001
    // split for hex into 10, 1100 and 0001 and give 2C1.
    std::size_t first = n % static_cast<std::size_t>(digitBits);
    std::size_t i = 0;
    auto group = [&](std::size_t len) {
        int v = 0;
        for (std::size_t k = 0; k < len; ++k)
            v = (v << 1) | (bits[i++] & 1);
        if (digitBits == 4)
            out += "0123456789ABCDEF"[v & 15];
        else
            out += (v >= 32 && v < 127) ? static_cast<char>(v) : '.';
    };
    if (first)
        group(first);
    while (i < n)
        group(static_cast<std::size_t>(digitBits));
    return out;
}

namespace {
std::string BitText(const std::vector<int>& bits)
{
    std::string s;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            s += ' ';
        s += (bits[i] & 1) ? '1' : '0';
    }
    return s;
}
} // namespace

void Engine::ReportBits(ChainPart& part, const std::vector<int>& expected, const std::vector<int>& actual,
                        const std::vector<int>* care, const std::string& title, bool compare, int formats, bool* ok)
{
    *ok = true;
    std::string s =
        Format("%s  %s\n* %s\n\n  JTAG Design [%s]\n  Part [%s]\n\n%s\n=> %s", "Brenvok Tarkon System", "Version 13.0",
               TimeStamp("Report").c_str(), part.jedecName.empty() ? "(no name)" : part.jedecName.c_str(),
               part.jdfName.c_str(), title.c_str(), BitText(actual).c_str());
    // formats is a set of flags: 1 adds the ASCII line, and 2 or 4 adds the hex line. The ID check
    // passes 4 for hex alone and the usercode passes 3 for both.
    if (formats & 1)
        s += Format("\n   ASCII (%s)", BitsToText(actual, 8).c_str());
    if (formats & 6)
        s += Format("\n   Hex   (%s)", BitsToText(actual, 4).c_str());
    if (compare) {
        std::string stars;
        bool differ = false;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Uses the same spacing as BitText, so that each star stands below the bit it marks.
            if (i > 0 && i % 4 == 0)
                stars += ' ';
            // Without a care mask every bit counts; with one, bits past its end do not. A counted
            // bit that has no actual value is a mismatch, so a short read is not taken as a match.
            bool cared = !care || (i < care->size() && ((*care)[i] & 1));
            bool d = cared && i < actual.size() && (expected[i] & 1) != (actual[i] & 1);
            if (cared && i >= actual.size())
                d = true;
            stars += d ? '*' : ' ';
            differ = differ || d;
        }
        if (differ) {
            s += Format("\n   %s <== Pattern expected", BitText(expected).c_str());
            s += Format("\n   Hex   (%s)", BitsToText(expected, 4).c_str());
            s += Format("\n   %s <== Bit mismatches", stars.c_str());
            s += "\n\t< Data does not match >";
            *ok = false;
        }
    }
    s += "\n";
    // With no results name the text is dropped, but the outcome still reaches the caller through
    // ok.
    if (!part.resultsName.empty())
        Out(OpenOutput(part.resultsName, '+', kResultsRole, true), s);
}

int Engine::CheckIdOrUsercode(ChainPart& part, int which, bool report)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    bool ok = true;
    if (which == 0) {
        // The reversal is in place, so idRead has to be filled afresh before each call. The
        // comparison is made inside ReportBits, so with report false the method returns 1 whatever
        // was read.
        Reverse(w.idRead);
        if (report)
            ReportBits(part, w.idExpected, w.idRead, m.idMask.empty() ? nullptr : &m.idMask, "Part ID code: ", true, 4,
                       &ok);
        return ok ? 1 : 0;
    }
    if (m_responseOpen) {
        std::vector<int> row;
        ReadResponseRow(*m_response, row, -1, m.usercodeLength);
        // The record is turned round on loading and, except for the timed type, turned back at
        // once. A record 1, 1, 0 ends as 1, 1, 0 for ordinary parts and as 0, 1, 1 for the timed
        // type, in line with the reversal applied below to the expected bits.
        for (long k = 0; k < m.usercodeLength; ++k)
            w.usercodeRead[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(m.usercodeLength - 1 - k)];
        if (!m.timedType)
            Reverse(w.usercodeRead);
    }
    // No comparison is wanted, so the read bits fill both arguments and ok stays true.
    if (report)
        ReportBits(part, w.usercodeRead, w.usercodeRead, nullptr, "User code   : ", false, 3, &ok);
    if (m_opt->Generation()) {
        std::vector<int> expected = w.usercodeExpected;
        if (m.timedType)
            Reverse(expected);
        WriteRow(m_tdo.get(), -1, expected, m.usercodeLength, false);
    }
    return 1;
}

// ---------------------------------------------------------------- verify and read-back pass

int Engine::ProcessRows(ChainPart& part, int mode)
{
    const JdfMap& m = *part.map;
    PartWork& w = *part.work;
    const bool jedec = !m_opt->rowFileMode;
    const bool gen = m_opt->Generation();
    const long cc = m.columnCount;
    // In these modes read-back starts from the intended image, so a fuse that no response bit
    // reaches keeps its intended value. Mode 1 starts from readImage as it stands.
    if ((mode == 0 || mode == 2) && jedec) {
        w.readImage = w.fuseImage;
        std::fill(w.touchedMap.begin(), w.touchedMap.end(), 0);
    }
    // The destructor clears the response state on each way out, including the early return for row
    // files and an exception, so that a later call cannot take bits from an old row.
    struct ResponseGuard {
        Engine& e;
        ~ResponseGuard()
        {
            e.m_response.reset();
            e.m_responseOpen = false;
            e.m_responseRow.clear();
        }
    } guard{*this};
    const long rw = m.physWidth > 0 ? m.physWidth : cc;
    if (m_opt->haveResponse) {
        m_response = std::make_unique<FileChannel>(m_opt->responseFile);
        m_response->stream = OpenInput(m_opt->responseFile, "response");
        if (!m_response->stream)
            CannotOpen(m_opt->responseFile, true, nullptr);
        m_responseOpen = true;
        m_responseRow.assign(static_cast<std::size_t>(rw), 0);
    }
    auto mapcol = [&](long j) { return m.columnsAscending == 1 ? j : cc - 1 - j; };
    const bool fieldsInArray = m.glbColumns > 0 || m.archInArrayRows > 0;
    // The timed type has no array verify rows; the pass still gives its architecture rows,
    // usercode and extra row, so this is told, not fatal.
    if (m.timedType)
        Report(rt::kWarning, "VerTyp0", nullptr, false);
    for (long r = 0; r < m.rowCount; ++r) {
        const bool array = m.IsArrayRow(r), arch = m.IsArchRow(r);
        // 1. row vector
        if (!m.timedType) {
            std::vector<int>& v = m.physWidth > 0 ? w.physBits : w.rowBits;
            Fill(v, 0);
            if (!v.empty())
                v[0] = 1;
        }
        // 2. response row
        if (m_responseOpen) {
            // Verify rows are written last element first, so the response is reversed to bring it
            // into the order of rowBits.
            ReadResponseRow(*m_response, m_responseRow, r, rw);
            Reverse(m_responseRow);
        }
        StartResponseBits();
        if (m.physWidth > 0) {
            VerifyRowPhysical(part, r);
        } else if (gen) {
            Fill(w.rowBits, 0);
            if (!jedec && mode == 1)
                return 0; // no verify rows from row files
            if (!array || m.archMode != 1) {
                if (array && m.glbColumns > 0) {
                    Fill(w.rowBits, 1);
                    for (long k = std::max<long>(0, cc - m.glbColumns - 1); k < cc; ++k)
                        w.rowBits[static_cast<std::size_t>(k)] = 0;
                    PlaceFuseFields(part, r, 1, false, false);
                    w.maskBits = w.rowBits;
                } else if (arch) {
                    Fill(w.rowBits, 0);
                    PlaceFuseFields(part, r, 1, false, false);
                    MarkArchMap(part, r, false);
                    ArchRowFill(part, 1, r - m.archFirstRow, false, false);
                    w.maskBits = w.rowBits;
                }
            } else {
                Fill(w.rowBits, 0);
                ArchFillMask(part, w.maskBits, cc, r);
            }
            if (fieldsInArray)
                Fill(w.rowBits, 1);
            if (arch && !array) {
                Fill(w.rowBits, 0);
                PlaceArchMap(part, r);
                PlaceFuseFields(part, r, 0, false, true);
                ArchRowFill(part, 0, r - m.archFirstRow, false, true);
                Reverse(w.rowBits);
            }
            // With glbColumns set, the reversal puts these fields in the last glbColumns
            // positions, which the loop below skips.
            if (array && fieldsInArray) {
                PlaceFuseFields(part, r, 0, false, false);
                Reverse(w.rowBits);
            }
            if (array) {
                for (long j = 0; j < cc; ++j) {
                    long fuse = -1, ret;
                    if (m.glbColumns <= 0) {
                        ret = MapFuse(part, r, mapcol(j), 0, 1, &fuse);
                    } else {
                        long e = cc - 1 - j;
                        if (e < m.glbColumns)
                            continue;
                        ret = MapFuse(part, r, e - m.glbColumns, 0, 1, &fuse);
                    }
                    w.rowBits[static_cast<std::size_t>(j)] =
                        ret < 0 ? static_cast<int>(m.unmappedValue) : static_cast<int>(ret);
                }
            }
            // Fields of plain-stride maps and the placements reach architecture rows too.
            if (m.archMode == 1) {
                Reverse(w.rowBits);
                PlaceFuseFields(part, r, 0, false, false);
                Reverse(w.rowBits);
            }
            if (!m.placements.empty()) {
                Reverse(w.rowBits);
                ApplyPlacements(part, r);
                Reverse(w.rowBits);
            }
            if (array && fieldsInArray) {
                Reverse(w.rowBits);
                PlaceFuseFields(part, r, 0, false, true);
                Reverse(w.rowBits);
            }
            if (!array) {
                if (!arch)
                    Report(rt::kError, "vPCFarch", nullptr, false);
                CellInversionCheck(part, r, 1);
            }
            if (array) {
                if (!m.timedType) {
                    WriteRow(m_tdo.get(), r, w.rowBits, cc, true);
                    if (m.archMode == 1) {
                        WriteRow(m_msk.get(), r, w.maskBits, cc, true);
                    } else {
                        // Outside archMode 1 the mask starts as all ones and ClearAmBits takes out
                        // single columns. rowBits can be reused here because the data row has
                        // already been written.
                        Fill(w.rowBits, 1);
                        ClearAmBits(part, w.rowBits, r);
                        WriteRow(m_msk.get(), r, w.rowBits, cc, true);
                    }
                }
            } else {
                WriteRow(m_tdo.get(), r, w.rowBits, cc, true);
                // In generation ArchRowFill sets 1 where it would otherwise store a bit, so the
                // call that reads a row back also serves to build its mask.
                Fill(w.rowBits, 0);
                PlaceFuseFields(part, r, 1, false, false);
                MarkArchMap(part, r, false);
                ArchRowFill(part, 1, r - m.archFirstRow, false, false);
                WriteRow(m_msk.get(), r, w.rowBits, cc, true);
            }
        } else {
            if (fieldsInArray || m.archMode == 1)
                Fill(w.rowBits, 0);
            for (long j = 0; j < cc; ++j) {
                // The bit is only looked at here, and TakeBit at the foot of the loop moves on.
                // One bit is used per column whichever branch is taken, so unmapped columns do not
                // shift the rest.
                int b = m_curBit;
                if (array && m.glbColumns <= 0) {
                    long c = mapcol(j);
                    long fuse = -1;
                    long ret = MapFuse(part, r, c, 0, 1, &fuse);
                    if (ret < 0) {
                        if (ret == -2)
                            w.rowBits[static_cast<std::size_t>(c)] = b;
                    } else {
                        FuseBit(10, b & 1, fuse, 1, part);
                        if (m.archMode == 1)
                            w.rowBits[static_cast<std::size_t>(j)] = b;
                    }
                } else if (array) {
                    // d - 1 is the mirrored index. With 108 columns and glbColumns 8, j = 0 is
                    // array column 99, while j = 100 gives 7, which is kept in rowBits for the
                    // field step after the loop.
                    long d = cc - j;
                    if (d - 1 < m.glbColumns) {
                        w.rowBits[static_cast<std::size_t>(d - 1)] = b;
                    } else {
                        long fuse = -1;
                        long ret = MapFuse(part, r, d - 1 - m.glbColumns, 0, 1, &fuse);
                        if (ret >= 0) {
                            FuseBit(10, b & 1, fuse, 1, part);
                            if (m.archMode == 1)
                                w.rowBits[static_cast<std::size_t>(j)] = b;
                        }
                    }
                } else if (arch) {
                    w.rowBits[static_cast<std::size_t>(j)] = b;
                } else {
                    Report(rt::kError, "vARCH", nullptr, false);
                }
                TakeBit();
            }
            if (m.archMode == 1)
                PlaceFuseFields(part, r, 1, false, false);
            if (jedec && array && fieldsInArray) {
                Reverse(w.rowBits);
                PlaceFuseFields(part, r, 1, false, false);
            }
            if (arch && !array) {
                PlaceFuseFields(part, r, 1, false, false);
                MarkArchMap(part, r, false);
                ArchRowFill(part, 1, r - m.archFirstRow, false, false);
            }
        }
        // 6. next row
        if (r + 1 < m.rowCount && gen && !w.rowAddress.empty()) {
            // Moves the single 1 up by one place, so {1, 0, 0} becomes {0, 1, 0}. Working from the
            // top down copies each element before it is overwritten. The last row makes no shift,
            // which leaves the address on that row.
            for (std::size_t i = w.rowAddress.size() - 1; i > 0; --i)
                w.rowAddress[i] = w.rowAddress[i - 1];
            w.rowAddress[0] = 0;
        }
    }
    // The usercode is handled only if a fifth row option exists and is not negative.
    const bool usercode = m.rowOptions.size() > 4 && m.rowOptions[4] >= 0;
    if (gen) {
        if (usercode)
            UsercodeStep(part);
        if (m.extraRow != -1)
            VerifyExtraRow(part, mode);
        return 1;
    }
    if (usercode && jedec)
        UsercodeStep(part);
    // The usercode and the extra row store fuses too, so both have to come before the edits and
    // the output below.
    if (m.extraRow != -1)
        VerifyExtraRow(part, mode);
    if (jedec) {
        ApplySwapSet(part, 1);
        ApplySwapSet(part, 0);
    }
    if (mode == 0 && !m.checkInvert)
        ApplyInvertSet(part, 1, false, 0);
    if (jedec) {
        ApplyXSet(part, 0, mode);
        ApplyXSet(part, 1, mode);
    }
    if (m.checkInvert == 1)
        ApplyInvertSet(part, 0, false, 0);
    // The .era extension keeps the output apart from the name PreparePart reads; without the flag
    // both use the same name.
    const std::string out = m_eraseOutput ? rt::ReplaceExtension(part.jedecName, ".era") : part.jedecName;
    WriteJedecImage(part, mode, out, false);
    if (!m.checkInvert)
        ApplyInvertSet(part, 0, false, 0);
    // These edits follow the write, so the file does not contain them, and the checksum is taken
    // once they are done.
    if (jedec) {
        ApplyXSet(part, 0, mode);
        if (mode == 2)
            ApplyXSet(part, 1, 0);
        FuseChecksum(part, 1);
    }
    return 1;
}

} // namespace fmap
