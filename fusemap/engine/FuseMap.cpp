/*
 * Moves configuration bits between a part's packed fuse images, which hold one bit per fuse, and
 * the unpacked or packed rows a device is programmed with. CreatePartWork sizes the row buffers
 * from the part's JdfMap but leaves the images empty, so both it and the allocation of the images
 * have to come before the fuse operations. FuseBit and RowBit are the bounds-checked accessors for
 * fuse images and row images. MapFuse turns a row and a position into a fuse number, the Place and
 * Mark methods overlay special fields on a row, and ColumnMap converts between logical and
 * physical columns. The Apply methods edit a whole image in place from lists in the map.
 */
#include "fusemap/engine/EngineInternal.h"

namespace fmap {

using rt::Format;

namespace {
// Zero or a negative count gives an empty vector; cast directly, a negative count would become a
// huge size.
std::vector<int> Ints(long n, int value = 0)
{
    return n > 0 ? std::vector<int>(static_cast<std::size_t>(n), value) : std::vector<int>{};
}
} // namespace

// Drops the part's earlier buffers. Without a usable map only the instruction bits are made and
// the other vectors stay empty.
void Engine::CreatePartWork(ChainPart& part)
{
    part.work = std::make_unique<PartWork>();
    PartWork& w = *part.work;
    if (part.width <= 0 || part.width > kMaxList)
        Report(rt::kError, Format("iWidth[%ld]", part.width), nullptr, false);
    w.instructionBits = Ints(part.width, 1);
    const JdfMap* m = part.map;
    if (!m || m->bad)
        return;
    // Starts as the identity order: pin i at place i.
    w.pinOrder = Ints(m->pinCount);
    for (std::size_t i = 0; i < w.pinOrder.size(); ++i)
        w.pinOrder[i] = static_cast<int>(i);
    w.rowAddress = Ints(m->rowCount);
    w.rowTotal = m->rowCount;
    w.rowBits = Ints(m->columnCount);
    w.maskBits = Ints(m->columnCount);
    // Rounds up to whole bytes, so 9 columns take 2. RowBit uses this as the distance between
    // rows.
    w.rowBytes = (m->columnCount + 7) / 8;
    w.scratch = Ints(m->auxWidth);
    w.pupBits = Ints(static_cast<long>(m->pupRecords.size()));
    w.idExpected = m->idExpected;
    w.idRead = Ints(m->idLength);
    w.usercodeExpected = Ints(m->usercodeLength);
    w.usercodeRead = Ints(m->usercodeLength);
    if (m->hasSpecialUsercode)
        w.specialBits = Ints(m->specialUsercode.total, static_cast<int>(m->specialUsercode.preset));
    for (auto& t : w.testBits)
        t = Ints(m->testBitCount, static_cast<int>(m->testBitDefault));
    w.physBits = Ints(m->physWidth);
    w.physMask = Ints(m->physWidth);
}

// Image 0 is the image to program, 1 the one read back; label is the whole error text for another
// number. The Apply methods call this for the check alone and ignore the result.
std::vector<std::uint8_t>& Engine::Image(ChainPart& part, int image, const char* label)
{
    if (image == 0)
        return part.work->fuseImage;
    if (image != 1)
        Report(rt::kError, label, nullptr, false);
    return part.work->readImage;
}

// Op 10 stores the low bit of value and returns it, op 11 reads; another op returns 0 and touches
// nothing. An image number other than 0 selects the read image, so callers that take the number
// from outside check it first with Image.
int Engine::FuseBit(int op, int value, long fuse, int image, ChainPart& part)
{
    if (op != 10 && op != 11)
        return 0;
    PartWork& w = *part.work;
    std::vector<std::uint8_t>& img = image == 0 ? w.fuseImage : w.readImage;
    // Every fuse number is checked: a map that points outside the device is rejected.
    long limit = part.map->fuseCount;
    // The smaller of the device's fuse count and the bits held applies. For 10 fuses in 2 bytes
    // the limit stays 10; an image not yet allocated gives 0, so no fuse number passes.
    if (static_cast<long>(img.size()) * 8 < limit)
        limit = static_cast<long>(img.size()) * 8;
    // Tested here first: the label text is made only for a fuse outside the map.
    if (fuse < 0 || fuse >= limit)
        RangeCheck(0, fuse, limit, "Map");
    if (Check() && op == 10 && value != 0 && value != 1)
        RangeCheck(0, value, 2, "Map");
    // The lowest bit of a byte is its first fuse: fuse 13 is bit 5 of byte 1.
    const std::size_t byte = static_cast<std::size_t>(fuse / 8);
    const int bit = static_cast<int>(fuse % 8);
    // Reads count as touches too, and both images share this map. Fuses beyond its size, or all of
    // them while it is empty, go unrecorded.
    if (byte < w.touchedMap.size())
        w.touchedMap[byte] |= static_cast<std::uint8_t>(1u << bit);
    if (op == 10) {
        if (value & 1)
            img[byte] |= static_cast<std::uint8_t>(1u << bit);
        else
            img[byte] &= static_cast<std::uint8_t>(~(1u << bit));
        return value & 1;
    }
    return (img[byte] >> bit) & 1;
}

// Unlike FuseBit, this returns the bit as it was before a write, and an op other than 11 writes.
// It does not record touched fuses.
int Engine::RowBit(int op, int value, long row, long column, int images, ChainPart& part)
{
    PartWork& w = *part.work;
    const JdfMap& m = *part.map;
    std::vector<std::uint8_t>& img = images == 0 ? w.rowImages : w.loadImages;
    if (!(row >= 0 && row < m.rowCount))
        Report(rt::kError, Format("CndR[%ld:%ld]", row, m.rowCount), nullptr, false);
    if (!(column >= 0 && column < m.columnCount))
        Report(rt::kError, Format("CndC[%ld:%ld]", column, m.columnCount), nullptr, false);
    if (column >= 8 * w.rowBytes)
        Report(rt::kError, Format("Cnd0[%ld:%d:%ld]", column, 8, w.rowBytes), nullptr, false);
    // With 4 bytes per row, row 2 and column 13 give byte 2 * 4 + 1 = 9, bit 5.
    long index = row * w.rowBytes + column / 8;
    if (column / 8 >= w.rowBytes || index >= static_cast<long>(img.size()))
        Report(rt::kError, Format("Cnd1[%ld:%ld]", column / 8, w.rowBytes), nullptr, false);
    std::uint8_t& byte = img[static_cast<std::size_t>(index)];
    int out = (byte >> (column % 8)) & 1;
    if (op != 11) {
        if (value & 1)
            byte |= static_cast<std::uint8_t>(1u << (column % 8));
        else
            byte &= static_cast<std::uint8_t>(~(1u << (column % 8)));
    }
    return out;
}

// Mode 0 maps a column position, mode 1 looks position up among the pair keys. The result is the
// fuse's bit in image 0, or a negative code when there is no fuse; out, which may be null,
// receives the fuse number. Order 1 takes columns as they are and order 0 mirrors them, in both
// modes.
long Engine::MapFuse(ChainPart& part, long row, long position, int mode, int order, long* out)
{
    const JdfMap& m = *part.map;
    long scratch = 0;
    if (!out)
        out = &scratch;
    // The 0 returned here looks like a cleared fuse; only the -1 in out tells them apart.
    if (mode != 0 && mode != 1) {
        *out = -1;
        return 0;
    }
    if (order != 0 && order != 1)
        Report(rt::kError, mode == 0 ? "O/1p" : "O/1v", nullptr, false);
    // Splits a column into a block and an offset, counting blocks from the end of the table. With
    // width 10 and 3 bases, k = 14 gives block 1, offset 4 and blockBases[1]. A column past the
    // last block makes the index negative, which At rejects.
    auto blockFuse = [&](long k) {
        if (m.blockWidth <= 0 || m.blockBases.empty())
            Report(rt::kError, Format("Block map [%ld:%ld]", m.blockWidth, static_cast<long>(m.blockBases.size())),
                   nullptr, false);
        long b = k / m.blockWidth;
        long w = k % m.blockWidth;
        long index = static_cast<long>(m.blockBases.size()) - b - 1;
        long fuse = row + w * m.columnStride + At(m.blockBases, index, "BlockIndex");
        // The gap is added once, to offsets from gapColumn on; a gapColumn of 0 turns it off.
        if (m.gapColumn > 0 && w >= m.gapColumn)
            fuse += m.blockGap;
        return fuse;
    };
    long fuse = -1;
    if (mode == 0) {
        // With 100 columns, position 0 in order 0 is column 99.
        long k = order == 0 ? m.columnCount - 1 - position : position;
        if (m.archMode != -1) {
            fuse = row + k * m.columnStride;
        } else if (!m.segments.empty()) {
            const Segment* seg = nullptr;
            // Both bounds are inclusive, and the first segment holding the column wins when
            // segments overlap.
            for (const Segment& s : m.segments)
                if (s.firstColumn <= k && k <= s.lastColumn) {
                    seg = &s;
                    break;
                }
            if (!seg) {
                Report(rt::kError, "MXix", nullptr, false);
                *out = -1;
                return -1;
            }
            // Step -2 marks columns without a fuse. The distinct code lets a caller tell them from
            // a failed lookup.
            if (seg->step == -2) {
                *out = -2;
                return -2;
            }
            // Other negative steps select a table indexed by row alone, so the columns of such a
            // segment share one fuse in a given row.
            if (seg->step < 0) {
                const auto& table = At(m.explicitTables, seg->explicitIndex, "Segment table");
                fuse = At(table, row, "Explicit row");
            } else {
                // The distance is taken from whichever end the device counts from: for columns 10
                // to 19, column 12 gives 2 ascending and 7 otherwise.
                long g = m.segmentsAscending == 1 ? k - seg->firstColumn : seg->lastColumn - k;
                fuse = row + At(m.baseTable, seg->baseIndex, "Segment base") + seg->step * g;
            }
        } else {
            fuse = blockFuse(k);
        }
    } else {
        bool found = false;
        // Keys must ascend, because the search stops at the first greater one. With keys 2, 5 and
        // 9, position 4 returns -1 and position 11 returns -2. Of equal keys the first is used.
        for (long i = 0; i < m.PairCount(); ++i) {
            long key = m.pairKeys[static_cast<std::size_t>(i)];
            if (key == position) {
                long c = m.pairColumns[static_cast<std::size_t>(i)];
                long k = order == 1 ? c : m.columnCount - c - 1;
                fuse = blockFuse(k);
                found = true;
                break;
            }
            if (key > position) {
                *out = -1;
                return -1;
            }
        }
        if (!found) {
            *out = -1;
            return -2;
        }
    }
    // Bases, strides and table entries come from the device file and can add up to a negative
    // number, which is reported as no fuse.
    if (fuse < 0) {
        *out = -1;
        return -1;
    }
    *out = fuse;
    return FuseBit(11, 0, fuse, 0, part);
}

// Directions 0 and 2 spread the row's data and mask onto the physical columns; 1 and 3 gather them
// back. Only gathering can return a count other than 0: the mapped bits that disagreed.
long Engine::ColumnMap(ChainPart& part, long row, int direction)
{
    PartWork& w = *part.work;
    const JdfMap& m = *part.map;
    long mismatches = 0;
    // The copies below index without checks, so both ends are tested against the device's widths
    // and the real vectors. Testing the data vectors covers the masks too, since CreatePartWork
    // gives them equal sizes.
    auto check = [&](const ColumnMapEntry& e, long j) {
        RangeCheck(0, e.source + j, m.columnCount, direction == 0 ? "MapColSrc" : "MapColSrc0");
        RangeCheck(0, e.dest + j, m.physWidth, direction == 0 ? "MapColDest" : "MapColDest0");
        RangeCheck(0, e.source + j, static_cast<long>(w.rowBits.size()), "MapColSrc");
        RangeCheck(0, e.dest + j, static_cast<long>(w.physBits.size()), "MapColDest");
    };
    if (direction == 0 || direction == 2) {
        std::vector<int>& dst = direction == 0 ? w.physBits : w.physMask;
        const std::vector<int>& src = direction == 0 ? w.rowBits : w.maskBits;
        // Physical columns that no entry maps keep the fill value in the data and 0 in the mask.
        std::fill(dst.begin(), dst.end(), direction == 0 ? static_cast<int>(m.columnFill) : 0);
        for (const ColumnMapEntry& e : m.columnMap)
            for (long j = 0; j < e.count; ++j) {
                check(e, j);
                dst[static_cast<std::size_t>(e.dest + j)] = src[static_cast<std::size_t>(e.source + j)];
            }
        return 0;
    }
    if (direction == 1 || direction == 3) {
        std::vector<int>& dst = direction == 1 ? w.rowBits : w.maskBits;
        const std::vector<int>& src = direction == 1 ? w.physBits : w.physMask;
        // 2 is no bit value and stands for "not set yet", which lets the loop tell a first copy
        // from a repeated one.
        std::fill(dst.begin(), dst.end(), 2);
        for (const ColumnMapEntry& e : m.columnMap)
            for (long j = 0; j < e.count; ++j) {
                check(e, j);
                int& d = dst[static_cast<std::size_t>(e.source + j)];
                int s = src[static_cast<std::size_t>(e.dest + j)];
                // Several physical columns may feed one logical column, and the first wins. If
                // they hold 1 and then 0, the bit stays 1 and the count rises by one; the warning
                // needs KeepGoing, the count does not.
                if (d == 2) {
                    d = s;
                } else if (d != s) {
                    ++mismatches;
                    if (m_opt->KeepGoing())
                        Report(rt::kWarning,
                               Format("Row [%3ld] bits [%5ld|%5ld] mismatch", row, e.source + j, e.dest + j), nullptr,
                               false);
                }
            }
        for (std::size_t i = 0; i < dst.size(); ++i)
            if (dst[i] == 2)
                Report(rt::kWarning, Format("Row [%3ld] bit [%5ld] unset", row, static_cast<long>(i)), nullptr, false);
    }
    return mismatches;
}

// With toRow 0, copies the fields of this row from the fuse image into the row. Otherwise it works
// on a row in mirrored column order: mark flags the cells, and without mark their bits go into the
// read image. useAlternate matters only for toRow 0; the other way takes altColumn whenever one is
// given.
void Engine::PlaceFuseFields(ChainPart& part, long row, int toRow, bool mark, bool useAlternate)
{
    PartWork& w = *part.work;
    const JdfMap& m = *part.map;
    const bool phys = m.archMode == 1 && m.physWidth > 0;
    std::vector<int>& target = phys ? w.physBits : w.rowBits;
    const long width = static_cast<long>(target.size());
    for (const FuseField& f : m.fuseFields) {
        if (f.row != row)
            continue;
        for (long j = 0; j < f.length; ++j) {
            // fuseStep may be negative: first 100, step -1 and length 8 cover fuses 100 down to
            // 93.
            long fuse = f.first + j * f.fuseStep;
            if (toRow == 0) {
                long c = useAlternate && f.altColumn >= 0 ? f.altColumn : f.column;
                long p = c + j * f.columnStep;
                RangeCheck(0, p, width, "FieldCol");
                target[static_cast<std::size_t>(p)] = FuseBit(11, 0, fuse, 0, part);
            } else {
                long c = f.altColumn >= 0 ? f.altColumn : f.column;
                // With width 80, column 5 and step 1, the first bit is at 74 and the next at 73.
                long q = width - c - j * f.columnStep - 1;
                RangeCheck(0, q, width, "FieldCol");
                int& t = target[static_cast<std::size_t>(q)];
                // Adding 10 flags a cell as belonging to a field yet keeps its low bit, so t & 1
                // still yields the data. A generation run stores no fuse; it sets cells of kind 0
                // to 1 and leaves other kinds alone.
                if (mark)
                    t += 10;
                else if (!m_opt->Generation())
                    FuseBit(10, t & 1, fuse, 1, part);
                else if (f.kind == 0)
                    t = 1;
            }
        }
    }
}

// Overlays the map's cells on rowBits, so it must follow whatever fills the row. Rows, column
// bases and fuse bases run in parallel, as do the two offset lists; a row listed twice is placed
// with both bases.
void Engine::PlaceArchMap(ChainPart& part, long row)
{
    const JdfMap& m = *part.map;
    if (!m.hasArchMap)
        return;
    PartWork& w = *part.work;
    const ArchMap& a = m.archMap;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        if (a.rows[i] != row)
            continue;
        for (std::size_t j = 0; j < a.columnOffsets.size(); ++j) {
            long column = a.columnOffsets[j] + a.columnBases[i];
            RangeCheck(0, column, static_cast<long>(w.rowBits.size()), "ColCnt");
            w.rowBits[static_cast<std::size_t>(column)] = FuseBit(11, 0, a.fuseBases[i] + a.fuseOffsets[j], 0, part);
        }
    }
}

// The way back from PlaceArchMap, on a mirrored row; key is a row number. Flagging works as in
// PlaceFuseFields, but a generation run sets all the listed cells to 1.
void Engine::MarkArchMap(ChainPart& part, long key, bool mark)
{
    const JdfMap& m = *part.map;
    if (!m.hasArchMap)
        return;
    PartWork& w = *part.work;
    const ArchMap& a = m.archMap;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        if (a.rows[i] != key)
            continue;
        for (std::size_t j = 0; j < a.columnOffsets.size(); ++j) {
            // With 80 columns, column 23 is found at 56.
            long q = m.columnCount - (a.columnOffsets[j] + a.columnBases[i]) - 1;
            RangeCheck(0, q, static_cast<long>(w.rowBits.size()), "ColCnt");
            int& t = w.rowBits[static_cast<std::size_t>(q)];
            if (mark)
                t += 10;
            else if (!m_opt->Generation())
                FuseBit(10, t & 1, a.fuseBases[i] + a.fuseOffsets[j], 1, part);
            else
                t = 1;
        }
    }
}

// Entries apply in list order, so a later one wins where ranges overlap. A fuse outside the device
// is an Error here, whereas the X and invert sets skip such a range with a warning.
void Engine::ApplyInitSet(ChainPart& part, int image)
{
    Image(part, image, "fmapinit");
    for (const RangeEntry& e : part.map->initSet)
        for (long j = 0; j < e.count; ++j) {
            FuseBit(10, static_cast<int>(e.value), e.first + j, image, part);
            FuseBit(11, 0, e.first + j, image, part);
        }
}

void Engine::ApplySwapSet(ChainPart& part, int image)
{
    Image(part, image, "fmapswap");
    for (const SwapEntry& e : part.map->swapSet) {
        // Tests two half-open ranges: for count 4 and a = 10, b = 13 overlaps and b = 14 does not.
        // Overlap only warns; the exchange still runs, and its result then depends on the order of
        // j.
        if (e.count > 0 && e.a < e.b + e.count && e.b < e.a + e.count) {
            Report(rt::kNote, Format("<%ld:%ld:%ld>", e.count, e.a, e.b), nullptr, false);
            Report(rt::kWarning, "Overlapping swap fields", nullptr, false);
        }
        for (long j = 0; j < e.count; ++j) {
            // Both bits are read before either is written, or one would be lost.
            int a = FuseBit(11, 0, e.a + j, image, part);
            int b = FuseBit(11, 0, e.b + j, image, part);
            FuseBit(10, b, e.a + j, image, part);
            FuseBit(10, a, e.b + j, image, part);
        }
    }
}

// how 2 sets the listed fuses to 1; another value uses the entry's own value, where nonzero means
// 1.
void Engine::ApplyXSet(ChainPart& part, int image, int how)
{
    Image(part, image, "fmapXset");
    for (const RangeEntry& e : part.map->xSet) {
        // Testing the last fuse first drops an excess range whole: with 100 fuses, first 96 and
        // count 8 end at 103, so 96 to 99 stay unchanged too.
        if (!RangeOk(0, e.first + e.count - 1, part.map->fuseCount, "Excess X fields", rt::kWarning))
            continue;
        for (long j = 0; j < e.count; ++j)
            FuseBit(10, how == 2 ? 1 : (e.value != 0 ? 1 : 0), e.first + j, image, part);
    }
}

// Flips bits in place, so a second call with the same arguments restores them; it must run once
// per conversion. Row file mode flips cells of the row images instead of fuses. With onlyKey, just
// the entries carrying key take part.
void Engine::ApplyInvertSet(ChainPart& part, int image, bool onlyKey, long key)
{
    const JdfMap& m = *part.map;
    if (!m_opt->rowFileMode) {
        Image(part, image, "fmapIset");
        for (const RangeEntry& e : m.invertSet) {
            if (onlyKey && e.value != key)
                continue;
            if (!RangeOk(0, e.first + e.count - 1, m.fuseCount, "Excess Invfields", rt::kWarning))
                continue;
            for (long j = 0; j < e.count; ++j) {
                int v = FuseBit(11, 0, e.first + j, image, part);
                FuseBit(10, v ^ 1, e.first + j, image, part);
            }
        }
        return;
    }
    // RowBit takes a number other than 0 as the load image, so a wrong one has to be caught here.
    if (image != 0 && image != 1)
        Report(rt::kError, "fmapCIset", nullptr, false);
    for (const CellInvertEntry& e : m.cellInvertSet) {
        if (onlyKey && e.key != key)
            continue;
        for (long j = 0; j < e.count; ++j) {
            long row = e.firstRow + j * e.rowStep;
            // Columns count from the far end: with 100 columns, firstColumn 3 and columnStep 2,
            // the cells are 96, 94 and so on.
            long column = m.columnCount - j * e.columnStep - e.firstColumn - 1;
            int v = RowBit(11, 0, row, column, image, part);
            RowBit(10, v ^ 1, row, column, image, part);
        }
    }
}

} // namespace fmap
