/*
 * Loads device files through fmap::Engine::LoadJdf and checks the JdfMap that results, or the
 * error text when a file is refused. Loaded does the work for each test: it hooks up the message
 * sink, loads one file and keeps the result code. Good files are read straight from the test data.
 * Bad ones are made by replacing one piece of text in a good file and writing the outcome to a
 * temporary directory. A test must see a result of 0 before it touches the map.
 */
#include <gtest/gtest.h>

#include <string>

#include "fusemap/engine/FmapEngine.h"
#include "fusemap/tests/TestUtil.h"

namespace {

using fmaptest::Data;

// One load with its outcome. The sink holds this object's address, so a Loaded must stay where it
// was built; a copy's engine could go on writing to the first object's messages.
struct Loaded {
    fmap::Engine engine;
    std::vector<std::string> messages;
    int result;
    explicit Loaded(const std::string& path)
    {
        // Set before the load, because the warnings wanted by the tests are raised while the file
        // is being read.
        engine.SetMessageSink([this](int, const std::string& t) { messages.push_back(t); });
        result = engine.LoadJdf(path);
    }
    // Dereferences the last part and its map without a check, so call it after a successful load.
    const fmap::JdfMap& Map() { return *engine.LastPart()->map; }
};

TEST(Jdf, SyntheticFilesReadIntoTheirForms)
{
    {
        Loaded l(Data("syn_stride.jdf"));
        ASSERT_EQ(l.result, 0) << l.engine.LastError();
        const fmap::JdfMap& m = l.Map();
        // The 4 rows of 6 columns take 24 fuses, and the 8-bit U field brings the count to 32.
        EXPECT_EQ(m.fuseCount, 32);
        EXPECT_EQ(m.rowCount, 4);
        EXPECT_EQ(m.columnCount, 6);
        EXPECT_EQ(m.archMode, 0);
        EXPECT_EQ(m.columnStride, 4);
        ASSERT_EQ(m.fuseFields.size(), 1u);
        EXPECT_EQ(m.fuseFields[0].letter, 'U');
    }
    {
        Loaded l(Data("syn_segment.jdf"));
        ASSERT_EQ(l.result, 0) << l.engine.LastError();
        const fmap::JdfMap& m = l.Map();
        EXPECT_EQ(m.segments.size(), 4u);
        EXPECT_EQ(m.explicitTables.size(), 2u);
        EXPECT_EQ(m.columnsAscending, 1);
        EXPECT_EQ(m.segmentsAscending, 1);
        EXPECT_EQ(m.unmappedValue, 1);
        EXPECT_EQ(m.initSet.size(), 1u);
        EXPECT_EQ(m.xSet.size(), 1u);
        EXPECT_EQ(m.swapSet.size(), 1u);
        EXPECT_EQ(m.invertSet.size(), 1u);
    }
    {
        Loaded l(Data("syn_block.jdf"));
        ASSERT_EQ(l.result, 0) << l.engine.LastError();
        EXPECT_EQ(l.Map().glbColumns, 2);
        // The order of the bases matters: the first block of a row takes the last base, 0, and the
        // second takes 12. Row 1, position 3 opens the second block and so lands on fuse 12 + 1 =
        // 13.
        EXPECT_EQ(l.Map().blockBases, (std::vector<long>{12, 0}));
        EXPECT_EQ(l.Map().gapColumn, 2);
    }
    {
        Loaded l(Data("syn_keyed.jdf"));
        ASSERT_EQ(l.result, 0) << l.engine.LastError();
        // Keys 1 and 3 pick columns 0 and 2 of the block map; a table position holding another key
        // has no fuse.
        EXPECT_EQ(l.Map().pairKeys, (std::vector<long>{1, 3}));
        EXPECT_TRUE(l.Map().hasArchMap);
        EXPECT_EQ(l.Map().archMap.fuseBases, (std::vector<long>{10}));
    }
    {
        Loaded l(Data("syn_phys.jdf"));
        ASSERT_EQ(l.result, 0) << l.engine.LastError();
        EXPECT_EQ(l.Map().archMode, 1);
        EXPECT_EQ(l.Map().physWidth, 8);
        EXPECT_EQ(l.Map().columnMap.size(), 2u);
        EXPECT_EQ(l.Map().archFills.size(), 2u);
    }
    {
        Loaded l(Data("syn_timed.jdf"));
        ASSERT_EQ(l.result, 0) << l.engine.LastError();
        EXPECT_EQ(l.Map().timedType, 1);
        EXPECT_EQ(l.Map().specialUsercodeMode, 1);
        // Four positions, one for each bit of the hex digit that the timed device's usercode is
        // given as.
        EXPECT_EQ(l.Map().specialUsercode.positions.size(), 4u);
    }
    {
        Loaded l(Data("syn_extra.jdf"));
        ASSERT_EQ(l.result, 0) << l.engine.LastError();
        EXPECT_EQ(l.Map().extraRow, 0);
    }
    {
        Loaded l(Data("syn_matrix.jdf"));
        ASSERT_EQ(l.result, 0) << l.engine.LastError();
        // The matrix is optional and is dereferenced below, so a missing one must end the test
        // here. The size of uses is asserted for the same reason before its first element is read.
        ASSERT_TRUE(l.Map().matrix);
        EXPECT_EQ(l.Map().matrix->types.size(), 1u);
        ASSERT_EQ(l.Map().matrix->uses.size(), 1u);
        EXPECT_EQ(l.Map().matrix->uses[0].entries[0].offset, 3);
        EXPECT_EQ(l.Map().matrixExtra[2], 3);
    }
}

// Each malformed variant of a good file is rejected with its own message.
TEST(Jdf, MalformedFilesAreRejected)
{
    // The good texts are read once and the cases point at them, so they must stay unchanged; each
    // case edits its own copy.
    const std::string stride = fmaptest::ReadFile(Data("syn_stride.jdf"));
    const std::string segment = fmaptest::ReadFile(Data("syn_segment.jdf"));
    const std::string phys = fmaptest::ReadFile(Data("syn_phys.jdf"));
    const std::string keyed = fmaptest::ReadFile(Data("syn_keyed.jdf"));
    const std::string matrix = fmaptest::ReadFile(Data("syn_matrix.jdf"));
    // The first occurrence of from is replaced, which is why many entries include the file's
    // trailing comment: a bare "32" or "0" could match somewhere else. For the U field, moving its
    // start from 24 to 28 would end its 8 bits at 36, past the 32 fuses.
    struct Case {
        const std::string* base;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {&stride, "0            ; no pin map", "2 PINMAP 1 2 -100", "Comp["},
        {&stride, "0 3          ; array rows", "-3 3", "NegRow"},
        {&segment, "-900", "-901", "FieldSyncErr"},
        {&phys, "-800", "-801", "KD4-032"},
        {&phys, "-700", "-701", "KD4-064"},
        {&stride, "32           ; fuse count", "999999999", "Fuse count [999999999] exceeds the limit"},
        // Twenty digits and more: clamped, never overflowed, and refused by the limit.
        {&stride, "32           ; fuse count", "99999999999999999999", "Fuse count [2305843009213693951] exceeds the limit"},
        {&stride, "24 4 4 6", "24 4 123456789012345678901234567890 6", "exceeds the limit"},
        {&stride, "24 4 4 6", "24 4 99999999 6", "Row count [99999999] exceeds the limit"},
        {&stride, "-1 8 24 1 1 0 U 1 1", "-1 8 28 1 1 0 U 1 1", "FuseField[0]"},
        {&stride, "-1 8 24 1 1 0 U 1 1", "-1 0 24 1 1 0 U 1 1", "FuseData[0]?"},
        {&stride, "-1 8 24 1 1 0 U 1 1", "-1 29 24 777777777777777777 1 0 U 1 1", "FuseField[0]"},
        {&segment, "-1 1 2 0 4", "-1 1 2 0 1", "RDMP overlap"},
        {&segment, "-2 1 1 15 0", "-2 1 4 15 0", "XMP over"},
        {&segment, "-3 1 2 8 0", "-3 1 2 17 0", "inv_over"},
        {&segment, "-9 1 2 16 1", "-9 1 2 17 1", "INI over"},
        {&segment, "4 5 0 -2 0 0", "4 5 5 3 0 0", "Segment base"},
        {&stride, "0            ; power-up records", "", "Unexpected EOF"},
        {&stride, "8            ; fuses per L line", "0", "LineFuses[0]"},
        {&keyed, "1            ; macrocell selector", "-2 1 2", "mc_arch[2:1]"},
        {&matrix, ". end_data", "", "Invalid Matrix JDF file"},
        {&matrix, ". use_type 0", ". use_type 1", "MatrixType not defined [1]"},
        {&matrix, "0 1 5 -3 7 0 1", "0 1 5 -3 99 0 1", "MXTFUSE"},
    };
    for (const Case& c : cases) {
        std::string text = *c.base;
        std::size_t at = text.find(c.from);
        // Stops if a data file was edited and the text is gone. Without this, replace would throw
        // on the npos position.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        fmaptest::TempDir dir;
        fmaptest::WriteFile(dir / "bad.jdf", text);
        Loaded l(dir / "bad.jdf");
        EXPECT_EQ(l.result, -1) << c.message;
        // The result is -1 in each case, so the message is what shows that the intended check
        // refused the file and not an earlier one.
        EXPECT_NE(l.engine.LastError().find(c.message), std::string::npos)
            << "expected [" << c.message << "], got [" << l.engine.LastError() << "]";
    }
}

TEST(Jdf, UnknownFeatureIsSkippedWithAWarning)
{
    std::string text = fmaptest::ReadFile(Data("syn_stride.jdf"));
    // Replaces just the "1" that ends the feature list. The unknown feature and its values run up
    // to the ".", and the new "1" then ends the list as before.
    text.replace(text.find("1            ; end of features"), 1, "-77 9 9 . 1");
    fmaptest::TempDir dir;
    fmaptest::WriteFile(dir / "f.jdf", text);
    Loaded l(dir / "f.jdf");
    EXPECT_EQ(l.result, 0) << l.engine.LastError();
    bool note = false, warning = false;
    for (auto& m : l.messages) {
        note = note || m.find("Unknown feature [-77]") != std::string::npos;
        warning = warning || m.find("==> Update to a newer version of Tarkon") != std::string::npos;
    }
    EXPECT_TRUE(note);
    EXPECT_TRUE(warning);
    // The field is still there, so skipping the feature did not throw the reader off the rest of
    // the file.
    EXPECT_EQ(l.Map().fuseFields.size(), 1u);
}

TEST(Jdf, MissingFileIsRejected)
{
    Loaded l(Data("no_such_device.jdf"));
    EXPECT_EQ(l.result, -1);
    EXPECT_NE(l.engine.LastError().find("cannot open"), std::string::npos);
}

} // namespace
