/*
 * Loads a text device description into a JdfMap, token by token. ReadJdf opens the file and hands
 * the channel to ReadJdfBody, which calls the other readers for the larger tables. Outside the
 * matrix sections most values carry no name, so their position gives the meaning and the order of
 * reads is the file format: one read too many or too few shifts all that follows. Negative numbers
 * where a size or count is due often act as markers for extra values. Sizes read early, such as
 * fuseCount and columnCount, are the limits for tables read later.
 */
#include <cctype>

#include "fusemap/engine/EngineInternal.h"

namespace fmap {

using rt::Format;

// Passes over tokens of other kinds until a name turns up, so stray numbers or punctuation before
// a name raise no error here. It fetches before it tests, so the token already held in ch is never
// returned.
std::string Engine::NextName(FileChannel& ch)
{
    do {
        m_scanner.NextToken(ch);
        // End of input needs all three conditions: a token that is not blank is still examined
        // even when atEof is already set.
        if (ch.atEof && ch.eofDelivered && ch.kind == rt::kBlank)
            Report(rt::kError, "Unexpected EOF", &ch, false);
    } while (ch.kind != rt::kName);
    return ch.token;
}

// Reads a decimal number stored as two integers, value and power of ten: 25 and 3 give 25000, 5
// and -3 give 0.005. The power is present only after a positive first number, so a zero or
// negative one takes up a single value in the file.
double Engine::ReadPair(FileChannel& ch)
{
    long m = I(ch);
    long e = 0;
    if (m > 0)
        e = I(ch);
    double v = static_cast<double>(m);
    // At most one of the two loops runs, depending on the sign of e. The cap of 300 steps bounds
    // the work for an absurd power: 1 and 400 give about 1e300.
    for (long k = 0; k < e && k < 300; ++k)
        v *= 10.0;
    for (long k = 0; k > e && k > -300; --k)
        v /= 10.0;
    return v;
}

// Failure reaches the caller through map.bad and not as a UnitError, which is caught here. Values
// read before the failure stay in the map, so bad must be tested before the contents are used.
void Engine::ReadJdf(JdfMap& map)
{
    const std::string file = rt::ReplaceExtension(map.jdfName, ".jdf");
    const int errorsBefore = m_errorCount;
    FileChannel ch(file);
    try {
        ch.stream = OpenInput(file, "device");
        if (!ch.stream)
            CannotOpen(file, true, nullptr);
        ReadJdfBody(map, ch);
    } catch (const UnitError&) {
        map.bad = true;
    }
    // Also catches errors that were counted without a UnitError arriving in the handler above.
    if (m_errorCount != errorsBefore)
        map.bad = true;
    ch.Close();
}

// Accepts two layouts. A first value of -1 announces a list of cell entries, after which the range
// list has its own count; otherwise the first value is already the range count. Entries are
// appended, so a section that occurs twice adds up.
void Engine::ReadInversionSets(JdfMap& m, FileChannel& ch)
{
    long n = I(ch);
    if (n == -1) {
        long cells = Count(ch, kMaxList, "Cell inversion count");
        for (long k = 0; k < cells; ++k) {
            CellInvertEntry e;
            e.count = U(ch);
            e.firstRow = U(ch);
            e.firstColumn = U(ch);
            e.rowStep = U(ch);
            e.columnStep = U(ch);
            e.key = U(ch);
            // The value tested is the last row covered, hence the -1: firstRow 10 with rowStep 4
            // tests row 13. The column test works the same way.
            RangeCheck(0, e.firstRow + e.rowStep - 1, m.rowCount, "cinv_row");
            RangeCheck(0, e.firstColumn + e.columnStep - 1, m.columnCount, "cinv_col");
            m.cellInvertSet.push_back(e);
        }
        n = Count(ch, kMaxList, "Inversion set count");
    }
    // Needed for the short layout, where n came straight from the file without a limit.
    if (n > kMaxList)
        Report(rt::kError, Format("Inversion set count [%ld] exceeds the limit", n), &ch, false);
    for (long k = 0; k < n; ++k) {
        RangeEntry e;
        e.count = U(ch);
        e.first = U(ch);
        e.value = U(ch);
        // Tests the last fuse of the range: first 100 with count 8 tests fuse 107.
        RangeCheck(0, e.first + e.count - 1, m.fuseCount, "inv_over");
        m.invertSet.push_back(e);
    }
}

// The caller supplies n because it has two sources: a plain count, or the positive tag that ends
// the preamble of the matrix layout.
void Engine::ReadFuseFields(JdfMap& m, FileChannel& ch, long n)
{
    // The matrix layout passes its tag without a limit check, so the limit has to be applied here.
    if (n > kMaxList)
        Report(rt::kError, Format("Fuse field count [%ld] exceeds the limit", n), &ch, false);
    for (long k = 0; k < n; ++k) {
        FuseField f;
        f.row = I(ch);
        f.length = I(ch);
        // The length must be bounded before it sizes the values vector and enters the arithmetic
        // below.
        if (f.length <= 0 || f.length > kMaxFuses)
            Report(rt::kError, Format("FuseData[%ld]?", f.length), &ch, false);
        f.first = U(ch);
        f.fuseStep = I(ch);
        f.columnStep = I(ch);
        f.column = I(ch);
        // Here -2 is a marker and not a column. The values -2, 12, 40 give column 12 and altColumn
        // 40.
        if (f.column == -2) {
            f.column = I(ch);
            f.altColumn = I(ch);
        }
        do
            m_scanner.NextToken(ch);
        while (ch.token == ";");
        // Only the first character counts, and an empty token becomes a blank. The cast to
        // unsigned char is required because toupper is undefined for negative char values.
        char letter = ch.token.empty() ? ' ' : ch.token[0];
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        // A '*' means that the field has no letter, which is stored as a blank.
        f.letter = letter == '*' ? ' ' : letter;
        f.checksum = I(ch);
        // A negative number only sets the flag and is then dropped; the checksum proper is the
        // next value.
        if (f.checksum < 0) {
            f.negativeGiven = true;
            f.checksum = U(ch);
        }
        f.kind = U(ch);
        // Every fuse the field names must lie in the device, whichever way it is read.
        // A step of any size is checked, not overflowed: past the range of
        // a long the field lies outside every device.
        long span = 0, last = -1;
        // The step may be negative, so last can lie below first: first 100, length 8 and fuseStep
        // -2 give span -14 and last 86. Testing both ends covers all fuses between them, as the
        // step is constant. On overflow last becomes -1, which is below the lower bound.
        if (__builtin_mul_overflow(f.length - 1, f.fuseStep, &span) || __builtin_add_overflow(f.first, span, &last))
            last = -1;
        RangeCheck(0, f.first, m.fuseCount, Format("FuseField[%ld]", k));
        RangeCheck(0, last, m.fuseCount, Format("FuseField[%ld]", k));
        // The second way of reading is an unbroken run of length fuses from StartFuse, so its two
        // ends are tested as well.
        RangeCheck(0, f.StartFuse(), m.fuseCount, Format("FuseField[%ld]", k));
        RangeCheck(0, f.StartFuse() + f.length - 1, m.fuseCount, Format("FuseField[%ld]", k));
        // One slot per fuse, with -1 as the starting value, which differs from both 0 and 1.
        f.values.assign(static_cast<std::size_t>(f.length), -1);
        m.fuseFields.push_back(std::move(f));
    }
}

// Relies on vectorPinCount, which ReadJdfBody takes from the size section long before this call.
// Only vectorIndexCount is read here.
void Engine::ReadVectorPins(JdfMap& m, FileChannel& ch)
{
    m.vectorIndexCount = Count(ch, kMaxList, "Vector index count");
    for (long k = 0; k < m.vectorPinCount; ++k) {
        VectorPin p;
        // Names are cut to nine characters, as are those of the power-up records.
        p.name = NextName(ch).substr(0, 9);
        p.type = U(ch);
        // The type decides how many numbers follow: one for 'n' and 'q', three for 'o', 'r' and
        // '{', none for 's' to 'v'. A new type must consume exactly its own values, or the next
        // pin name is looked for in the wrong place.
        switch (p.type) {
        case 'n':
        case 'q': p.a = U(ch); break;
        case 'o':
        case 'r':
        case '{':
            p.a = I(ch);
            p.b = U(ch);
            p.c = U(ch);
            break;
        case 'p':
            p.a = U(ch);
            p.b = U(ch);
            break;
        case 's':
        case 't':
        case 'u':
        case 'v': break;
        case 'x':
            p.a = I(ch);
            p.value = U(ch);
            break;
        case 'y':
        case 'z':
            p.a = I(ch);
            p.c = U(ch);
            break;
        case '|':
            p.a = U(ch);
            p.b = U(ch);
            // This type has only two numbers in the file, so c repeats b.
            p.c = p.b;
            break;
        default: Report(rt::kError, Format("Vector type [%ld]?", p.type), &ch, false);
        }
        m.vectorPins.push_back(std::move(p));
    }
}

// Reads sections that start with "." and a keyword, until "end_data". The matrix is built in a
// local pointer and handed to m.matrix at the end, so an exception on the way leaves m.matrix as
// it was.
void Engine::ReadMatrix(JdfMap& m, FileChannel& ch)
{
    auto mx = std::make_unique<JdfMatrix>();
    // Row and column counts are limited one by one elsewhere; this limits their product, which
    // sizes both grids.
    if (m.rowCount * m.columnCount > kMaxFuses)
        Report(rt::kError, "Matrix grid exceeds the limit", &ch, false);
    mx->gridA.assign(static_cast<std::size_t>(m.rowCount * m.columnCount), 8);
    mx->gridB = mx->gridA;
    mx->kept = U(ch);
    long types = Count(ch, kMaxList, "Matrix type count");
    mx->types.resize(static_cast<std::size_t>(types));
    for (;;) {
        // Sections begin at a "."; the file must end with "end_data".
        do {
            m_scanner.NextToken(ch);
            if (ch.atEof && ch.eofDelivered && ch.kind == rt::kBlank)
                Report(rt::kError, "Invalid Matrix JDF file", &ch, false);
        } while (ch.token != ".");
        m_scanner.NextToken(ch);
        const std::string word = ch.token;
        if (word == "end_data")
            break;
        if (word == "type") {
            long index = U(ch);
            MatrixType& t = At(mx->types, index, "MatrixType");
            // An index of -1 marks a slot that has not been defined yet, so another value means
            // that the type occurs twice.
            if (t.index != -1)
                Report(rt::kError, Format("Index redef [%ld]", index), &ch, false);
            t.index = index;
            t.count = Count(ch, kMaxList, "Matrix type size");
            t.base = U(ch);
            for (long k = 0; k < t.count; ++k) {
                long number = U(ch);
                long row = U(ch);
                long col = U(ch);
                // Numbers must rise by one from base, for example 5, 6, 7 with base 5. That makes
                // number minus base the position in rows and columns, so the number itself need
                // not be stored.
                if (number - t.base != k)
                    Report(rt::kError, Format("Errindex[%ld:%ld:%ld]", number, k, t.base), &ch, false);
                t.rows.push_back(row);
                t.columns.push_back(col);
            }
        } else if (word == "use_type") {
            MatrixUse use;
            use.type = U(ch);
            // A type must be defined before it is used. The size test stands first because the
            // second test indexes the vector.
            if (use.type >= static_cast<long>(mx->types.size()) ||
                mx->types[static_cast<std::size_t>(use.type)].index == -1)
                Report(rt::kError, Format("MatrixType not defined [%ld]", use.type), &ch, false);
            long count = Count(ch, kMaxList, "Matrix use size");
            for (long k = 0; k < count; ++k) {
                MatrixUseEntry e;
                e.cell = I(ch);
                // A negative cell is only a marker; the cell proper is the next value.
                if (e.cell < 0)
                    e.cell = U(ch);
                e.fuse = I(ch);
                // A negative value carries the offset and is followed by the fuse: -3 and 120 give
                // offset 3 and fuse 120.
                if (e.fuse < 0) {
                    e.offset = -e.fuse;
                    e.fuse = U(ch);
                }
                e.row = U(ch);
                e.column = U(ch);
                RangeCheck(0, e.fuse, m.fuseCount, "MXTFUSE");
                use.entries.push_back(e);
            }
            // Inserting at the front reverses the file order: uses A, B, C end up as C, B, A.
            mx->uses.insert(mx->uses.begin(), std::move(use));
        } else {
            // An unknown keyword gives only a warning. Its contents are then passed over by the
            // search for the next "." at the top of the loop.
            Report(rt::kWarning, Format("Keyword(%s)?", word.c_str()), &ch, false);
        }
    }
    m.matrix = std::move(mx);
}

// Two layouts share steps 1 to 12. The array layout goes on to step 27, while the matrix layout,
// announced by -500 in step 13, returns early after ReadMatrix.
void Engine::ReadJdfBody(JdfMap& m, FileChannel& ch)
{
    // 1. pin map
    m.mapPinCount = I(ch);
    if (m.mapPinCount > kMaxList)
        Report(rt::kError, "Pin map exceeds the limit", &ch, false);
    if (m.mapPinCount > 0) {
        m.mapName = NextName(ch);
        for (long k = 0; k < m.mapPinCount; ++k) {
            long v = I(ch);
            // Positive pins turn from one-based to zero-based, so 24 is stored as 23. Negative
            // entries are special values and keep their number.
            m.mapPins.push_back(v > 0 ? v - 1 : v);
        }
        long t = I(ch);
        if (t == -2) {
            m.mapAux = U(ch);
            t = I(ch);
        }
        // The closing -200 proves that the list had the announced length. Without this test a
        // wrong count would go unnoticed and spoil the sizes that follow.
        if (t != -200)
            Report(rt::kError, Format("Comp[%s]", ch.token.c_str()), &ch, false);
    } else if (m.mapPinCount == -2) {
        m.mapAux = U(ch);
    }
    // 2-12. sizes
    m.programTime = U(ch);
    m.eraseTime = U(ch);
    m.lineFuses = I(ch);
    // A negative value sets the flag and is replaced by the next one, which is the real line size.
    if (m.lineFuses < 0) {
        m.eraseByProgram = 1;
        m.lineFuses = U(ch);
    }
    m.fuseCount = I(ch);
    // A negative value announces a textWidth ahead of the real fuse count; otherwise textWidth
    // keeps the value the map came with.
    if (m.fuseCount < 0) {
        m.textWidth = U(ch);
        m.fuseCount = U(ch);
    }
    if (m.fuseCount > kMaxFuses)
        Report(rt::kError, Format("Fuse count [%ld] exceeds the limit", m.fuseCount), &ch, false);
    m.checksumFuses = U(ch);
    // The added 1 lets the checksum cover the whole device, that is checksumFuses equal to
    // fuseCount.
    RangeCheck(0, m.checksumFuses, m.fuseCount + 1, "Checksum fuse count");
    m.pinCount = Count(ch, kMaxList, "Pin count");
    m.rowCount = Count(ch, kMaxRows, "Row count");
    m.columnCount = Count(ch, kMaxColumns, "Column count");
    m.auxWidth = I(ch);
    if (m.auxWidth < 0) {
        m.glbColumns = U(ch);
        m.auxWidth = U(ch);
    }
    RangeCheck(0, m.glbColumns, m.columnCount + 1, "Block column count");
    if (m.auxWidth > kMaxList)
        Report(rt::kError, "Scratch width exceeds the limit", &ch, false);
    m.idLength = Count(ch, kMaxBits, "ID length");
    if (m.idLength > 0) {
        // idExpected gets the same length as idMask, so one bit index serves both.
        m.idExpected.assign(static_cast<std::size_t>(m.idLength), 0);
        for (long k = 0; k < m.idLength; ++k)
            m.idMask.push_back(static_cast<int>(U(ch)));
    }
    m.usercodeLength = Count(ch, kMaxBits, "Usercode length");
    m.vectorPinCount = I(ch);
    // A negative value announces the three test bit values; the real pin count comes after them.
    if (m.vectorPinCount < 0) {
        m.testBitCount = Count(ch, kMaxList, "Test bit count");
        m.testBitDefault = U(ch);
        m.testBitOffset = U(ch);
        m.vectorPinCount = I(ch);
    }
    if (m.vectorPinCount > kMaxList)
        Report(rt::kError, "Vector pin count exceeds the limit", &ch, false);
    m.reservedA = I(ch);
    // The marker -2 stands for zero, while -1 brings two further values before the real one.
    if (m.reservedA == -2) {
        m.reservedA = 0;
    } else if (m.reservedA == -1) {
        m.reservedC = U(ch);
        m.extraRow = U(ch);
        m.reservedA = U(ch);
    }
    m.reservedB = U(ch);
    long options = Count(ch, kMaxList, "Row option count");
    for (long k = 0; k < options; ++k)
        m.rowOptions.push_back(I(ch));
    // Without fuses there are no fuse lines to lay out, so zero widths are accepted then.
    if ((m.lineFuses <= 0 || m.textWidth <= 0) && m.fuseCount > 0)
        Report(rt::kError, Format("LineFuses[%ld]", m.lineFuses), &ch, false);

    // 13. rows
    m.arrayFirstRow = I(ch);
    // Start of the matrix layout: optional blocks tagged -4 and -3 may come in any order. The
    // first positive number is both the end of this list and the count of fuse fields. Zero and
    // other tags are passed over.
    if (m.arrayFirstRow == -500) {
        m.arrayFirstRow = 0;
        for (;;) {
            long q = I(ch);
            if (q == -4) {
                for (long& x : m.matrixExtra)
                    x = I(ch);
            } else if (q == -3) {
                ReadInversionSets(m, ch);
            } else if (q > 0) {
                ReadFuseFields(m, ch, q);
                ReadVectorPins(m, ch);
                ReadMatrix(m, ch);
                return;
            }
        }
    }
    if (m.arrayFirstRow < 0) {
        Report(rt::kError, "NegRow", &ch, false);
        return;
    }
    // 14.
    m.arrayLastRow = U(ch);
    m.archFirstRow = I(ch);
    // A negative first row means that no row range is given; a mode follows in its place. Mode 2
    // is stored as 1 and brings the physical width, mode 3 is stored as -1 and switches on the
    // timing block of step 16, and others are stored unchanged.
    if (m.archFirstRow < 0) {
        m.archLastRow = -1;
        long mode = I(ch);
        if (mode == 2) {
            m.archMode = 1;
            m.physWidth = Count(ch, kMaxColumns, "Physical width");
        } else if (mode == 3) {
            m.archMode = -1;
            m.timedType = 1;
        } else {
            m.archMode = mode;
        }
    } else {
        m.archLastRow = U(ch);
    }
    // 15. column map
    m.columnStride = I(ch);
    // A value of zero or more is the stride itself and no tables follow. A negative one is the
    // first of a run of option codes, and the real stride comes after the segments.
    if (m.columnStride < 0) {
        long code = m.columnStride;
        // The first value that is not negative ends the options and is the base table size. For
        // example -5, -3, 1, 4 set segmentsAscending, set unmappedValue to 1 and announce four
        // base entries.
        while (code < 0) {
            switch (code) {
            case -5: m.segmentsAscending = 1; break;
            case -4: m.archInArrayRows = 1; break;
            case -3: m.unmappedValue = U(ch); break;
            case -2: m.columnsAscending = 1; break;
            default: break;
            }
            code = I(ch);
        }
        long baseCount = code;
        if (baseCount > kMaxList)
            Report(rt::kError, "Base table exceeds the limit", &ch, false);
        for (long k = 0; k < baseCount; ++k)
            m.baseTable.push_back(U(ch));
        long explicitCount = I(ch);
        if (explicitCount > kMaxList)
            Report(rt::kError, "Explicit tables exceed the limit", &ch, false);
        for (long k = 0; k < explicitCount; ++k) {
            long n = Count(ch, kMaxList, "Explicit table size");
            std::vector<long> t;
            for (long j = 0; j < n; ++j) {
                long fuse = I(ch);
                RangeCheck(0, fuse, m.fuseCount, "Explicit fuse");
                t.push_back(fuse);
            }
            m.explicitTables.push_back(std::move(t));
        }
        long segs = Count(ch, kMaxList, "Segment count");
        for (long k = 0; k < segs; ++k) {
            Segment s;
            s.firstColumn = U(ch);
            s.lastColumn = U(ch);
            s.baseIndex = I(ch);
            s.step = I(ch);
            s.reserved = I(ch);
            s.explicitIndex = I(ch);
            // The step selects the table: zero or more uses baseTable, negative uses
            // explicitTables, and -2 uses neither, so neither index is tested. Both tables must
            // therefore be complete before the segments are read.
            if (s.step >= 0)
                RangeCheck(0, s.baseIndex, static_cast<long>(m.baseTable.size()), "Segment base");
            if (s.step < 0 && s.step != -2)
                RangeCheck(0, s.explicitIndex, static_cast<long>(m.explicitTables.size()), "Segment table");
            m.segments.push_back(s);
        }
        m.columnStride = U(ch);
    }
    // 16. timing block
    if (m.timedType == 1) {
        // The timing values are known only by position, so the order of the pushes matters. This
        // block adds 19 entries: 15 before the special usercode data and 4 after it.
        for (int k = 0; k < 3; ++k)
            m.timing.push_back(static_cast<double>(I(ch)));
        m.timing.push_back(ReadPair(ch));
        for (int k = 0; k < 3; ++k)
            m.timing.push_back(static_cast<double>(I(ch)));
        m.timing.push_back(ReadPair(ch));
        for (int k = 0; k < 6; ++k)
            m.timing.push_back(static_cast<double>(I(ch)));
        m.timing.push_back(ReadPair(ch));
        long kind = I(ch);
        // Only these kinds carry usercode data. Kind 1 leaves specialUsercodeMode at its initial
        // value, and kind itself is not added to timing.
        if (kind == 1 || kind == 3 || kind == 4) {
            m.hasSpecialUsercode = true;
            m.specialUsercode.total = Count(ch, kMaxBits, "Special usercode size");
            m.specialUsercode.preset = U(ch);
            long n = Count(ch, kMaxBits, "Special usercode count");
            for (long k = 0; k < n; ++k)
                m.specialUsercode.positions.push_back(U(ch));
            if (kind == 3)
                m.specialUsercodeMode = 1;
            if (kind == 4)
                m.specialUsercodeMode = 2;
        }
        m.timing.push_back(ReadPair(ch));
        m.timing.push_back(ReadPair(ch));
        m.timing.push_back(static_cast<double>(I(ch)));
        m.timing.push_back(ReadPair(ch));
    }
    // 17. blocks
    long blocks = Count(ch, kMaxList, "Block count");
    for (long k = 0; k < blocks; ++k)
        m.blockBases.push_back(U(ch));
    m.blockWidth = U(ch);
    m.blockGap = U(ch);
    m.gapColumn = U(ch);
    // 18. pair tables
    long pairs = I(ch);
    if (pairs > kMaxList)
        Report(rt::kError, "Pair table exceeds the limit", &ch, false);
    if (pairs > 0) {
        // One count covers two lists: all columns come first, then all keys, matched by index. The
        // alternative tables below are laid out the same way.
        for (long k = 0; k < pairs; ++k) {
            long c = U(ch);
            RangeCheck(0, c, m.columnCount, "Pair column");
            m.pairColumns.push_back(c);
        }
        for (long k = 0; k < pairs; ++k)
            m.pairKeys.push_back(U(ch));
    } else if (pairs == -1) {
        long alt = Count(ch, kMaxList, "Pair table count");
        for (long k = 0; k < alt; ++k)
            m.altPairA.push_back(I(ch));
        for (long k = 0; k < alt; ++k)
            m.altPairB.push_back(I(ch));
    }
    // 19. feature list
    for (;;) {
        // Negative tags may come in any order and number. A positive value ends the list and is
        // kept as featureEnd; zero does not end it but is handled as an unknown feature.
        long f = I(ch);
        if (f > 0) {
            m.featureEnd = f;
            break;
        }
        switch (f) {
        case -9: {
            long n = Count(ch, kMaxList, "Init set count");
            for (long k = 0; k < n; ++k) {
                RangeEntry e;
                e.count = U(ch);
                e.first = U(ch);
                e.value = U(ch);
                if (e.value != 0 && e.value != 1)
                    Report(rt::kError, Format("[%ld]: Only 0/1", e.value), &ch, false);
                RangeCheck(0, e.first + e.count - 1, m.fuseCount, "INI over");
                m.initSet.push_back(e);
            }
            // The closing marker shows that the section was read to its exact end. Sections -8 and
            // -7 do the same with -800 and -700.
            if (I(ch) != -900)
                Report(rt::kError, "FieldSyncErr", &ch, false);
            break;
        }
        case -8: {
            long n = Count(ch, kMaxList, "Column map count");
            m.columnFill = U(ch);
            for (long k = 0; k < n; ++k) {
                ColumnMapEntry e;
                e.count = U(ch);
                e.source = U(ch);
                e.dest = U(ch);
                RangeCheck(0, e.source + e.count - 1, m.columnCount, "MapColSrc");
                // Destinations are measured against physWidth, which is read from the file only
                // when the architecture mode in step 14 is 2.
                RangeCheck(0, e.dest + e.count - 1, m.physWidth, "MapColDest");
                m.columnMap.push_back(e);
            }
            if (I(ch) != -800)
                Report(rt::kError, "KD4-032", &ch, false);
            break;
        }
        case -7: {
            // There is no count in the file: exactly one record is expected for each row.
            for (long k = 0; k < m.rowCount; ++k) {
                ArchFillEntry e;
                e.count = Count(ch, kMaxColumns, "Arch fill count");
                e.value = U(ch);
                e.mode = I(ch);
                // Mode 1 has a single index and mode -1 has nothing more. Other modes list count
                // columns, closed by their own -1.
                if (e.mode == 1) {
                    e.index = U(ch);
                } else if (e.mode != -1) {
                    for (long j = 0; j < e.count; ++j)
                        e.columns.push_back(U(ch));
                    if (I(ch) != -1)
                        Report(rt::kError, "KD4-064il", &ch, false);
                }
                m.archFills.push_back(std::move(e));
            }
            if (I(ch) != -700)
                Report(rt::kError, "KD4-064", &ch, false);
            break;
        }
        case -6: {
            long n = Count(ch, kMaxList, "AM set count");
            for (long k = 0; k < n; ++k) {
                AmEntry e;
                e.row = U(ch);
                e.column = U(ch);
                m.amSet.push_back(e);
            }
            break;
        }
        case -5: {
            long n = Count(ch, kMaxList, "Placement count");
            for (long k = 0; k < n; ++k) {
                Placement p;
                p.firstRow = I(ch);
                p.rowCount = I(ch);
                p.columnCount = I(ch);
                p.firstColumn = I(ch);
                p.value = I(ch);
                m.placements.push_back(p);
            }
            break;
        }
        case -4: m.checkInvert = 1; break;
        case -3: ReadInversionSets(m, ch); break;
        case -2: {
            long n = Count(ch, kMaxList, "X set count");
            for (long k = 0; k < n; ++k) {
                RangeEntry e;
                e.count = U(ch);
                e.first = U(ch);
                e.value = U(ch);
                RangeCheck(0, e.first + e.count - 1, m.fuseCount, "XMP over");
                m.xSet.push_back(e);
            }
            break;
        }
        case -1: {
            long n = Count(ch, kMaxList, "Swap set count");
            for (long k = 0; k < n; ++k) {
                SwapEntry e;
                e.count = U(ch);
                e.a = U(ch);
                e.b = U(ch);
                // Overlapping ranges have no clear result when swapped. With count 8, starts 100
                // and 104 overlap, while 100 and 108 only touch and pass. An empty range cannot
                // overlap.
                if (e.count > 0 && e.a < e.b + e.count && e.b < e.a + e.count) {
                    Report(rt::kNote, Format("<%ld:%ld:%ld>", e.count, e.a, e.b), &ch, false);
                    Report(rt::kError, "RDMP overlap", &ch, false);
                }
                RangeCheck(0, e.a + e.count - 1, m.fuseCount, "RDMP over");
                RangeCheck(0, e.b + e.count - 1, m.fuseCount, "RDMP over");
                m.swapSet.push_back(e);
            }
            break;
        }
        default:
            Report(rt::kNote, Format("Unknown feature [%ld] in [%s]", f, ch.name.c_str()), &ch, false);
            Report(rt::kWarning, Format("==> Update to a newer version of %s", ProgramName().c_str()), &ch, false);
            // The length of an unknown feature is not known, so its values are skipped up to the
            // next ".", after which the list goes on.
            do {
                m_scanner.NextToken(ch);
                if (ch.atEof && ch.eofDelivered && ch.kind == rt::kBlank)
                    Report(rt::kError, "Unexpected EOF", &ch, false);
            } while (ch.token != ".");
            break;
        }
    }
    // 20-23. architecture tables
    long aux = Count(ch, kMaxList, "Aux table count");
    for (long k = 0; k < aux; ++k)
        m.auxTable.push_back(U(ch));
    m.mcArchSelect = I(ch);
    // The marker -2 selects lists per block; the real selector comes next.
    if (m.mcArchSelect == -2) {
        m.mcArchSelect = Count(ch, kMaxList, "Macrocell selector");
        m.mcArchAbsent = 0;
        long n = U(ch);
        // There must be one list for each block of step 17, so that a block number can index these
        // tables and blockBases alike.
        if (n != static_cast<long>(m.blockBases.size()))
            Report(rt::kError, Format("mc_arch[%ld:%ld]", n, static_cast<long>(m.blockBases.size())), &ch, false);
        for (long b = 0; b < n; ++b) {
            long c = Count(ch, kMaxList, "Macrocell list count");
            m.mcArchCounts.push_back(c);
            std::vector<long> cols, fuses;
            for (long k = 0; k < c; ++k)
                cols.push_back(U(ch));
            for (long k = 0; k < c; ++k)
                fuses.push_back(U(ch));
            m.mcArchColumns.push_back(std::move(cols));
            m.mcArchFuses.push_back(std::move(fuses));
        }
    } else if (m.AltPairCount() > 0 && m.mcArchSelect > 0) {
        // These two lists are present only together with the alternative pair tables. Otherwise
        // mcArchSelect is a bare value and reading goes straight on to the column table.
        if (m.mcArchSelect > kMaxList)
            Report(rt::kError, "Macrocell list exceeds the limit", &ch, false);
        for (long k = 0; k < m.mcArchSelect; ++k)
            m.mcListA.push_back(U(ch));
        for (long k = 0; k < m.mcArchSelect; ++k)
            m.mcListB.push_back(U(ch));
    }
    long cols = Count(ch, kMaxList, "Column table count");
    for (long k = 0; k < cols; ++k)
        m.colTable.push_back(U(ch));
    long sels = Count(ch, kMaxList, "Selector table count");
    for (long k = 0; k < sels; ++k)
        m.selTable.push_back(U(ch));
    // 24. fuse fields
    ReadFuseFields(m, ch, Count(ch, kMaxList, "Fuse field count"));
    // 25. arch map
    if (U(ch) == 1) {
        m.hasArchMap = true;
        ArchMap& a = m.archMap;
        long n = Count(ch, kMaxList, "Arch map rows");
        for (long k = 0; k < n; ++k)
            a.rows.push_back(U(ch));
        for (long k = 0; k < n; ++k)
            a.columnBases.push_back(U(ch));
        // Bases stay zero unless a negative marker announces them, so the sums below work in both
        // cases.
        a.fuseBases.assign(static_cast<std::size_t>(n), 0);
        long mm = I(ch);
        if (mm < 0) {
            for (long k = 0; k < n; ++k)
                a.fuseBases[static_cast<std::size_t>(k)] = U(ch);
            mm = U(ch);
        }
        if (mm > kMaxList)
            Report(rt::kError, "Arch map exceeds the limit", &ch, false);
        for (long k = 0; k < mm; ++k)
            a.columnOffsets.push_back(U(ch));
        for (long k = 0; k < mm; ++k)
            a.fuseOffsets.push_back(U(ch));
        // A fuse is the sum of a row base and a column offset, so base 200 and offset 15 give fuse
        // 215. Each combination is tested, since a valid base and a valid offset can still add up
        // to a fuse beyond the device.
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < mm; ++j)
                RangeCheck(0, a.fuseBases[static_cast<std::size_t>(i)] + a.fuseOffsets[static_cast<std::size_t>(j)],
                           m.fuseCount, "ArchMapFuse");
    }
    // 26. vector pins
    ReadVectorPins(m, ch);
    // 27. power-up records
    long pups = Count(ch, kMaxList, "Power-up record count");
    for (long k = 0; k < pups; ++k) {
        PupRecord p;
        p.name = NextName(ch).substr(0, 9);
        p.type = U(ch);
        p.index = U(ch);
        // The stored index must equal the position, which exposes a record that was read with too
        // many or too few values.
        if (p.index != k)
            Report(rt::kError, Format("DataSync[%ld = %ld]", p.index, k), &ch, false);
        p.value = I(ch);
        // Types 'r' and 'w' fill the extra array; 'n' has no such values, and p.last follows
        // directly.
        if (p.type == 'r' || p.type == 'w') {
            for (long& x : p.extra)
                x = I(ch);
        } else if (p.type != 'n') {
            Report(rt::kError, Format("PUP type [%ld]?", p.type), &ch, false);
        }
        p.last = U(ch);
        m.pupRecords.push_back(std::move(p));
    }
}

} // namespace fmap
