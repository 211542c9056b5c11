// The I/O vector editor on the SB-24 device's BSDL file: the grid of its
// pins and their states, the preloads, Apply into bits, mask, LVDS pairs,
// SVF and .iov files, and the page's vector texts on its chain device.

#include <fstream>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"
#include "programs/tarkon/generators/bsdl/IoVectorModel.h"
#include "programs/tarkon/generators/bsdl/tests/GenBsdlFixture.h"

namespace {

using iovector::Form;
using iovector::IoVectorModel;
using Grid = widgets::PinGridModel;

class IoVector : public genbsdltest::GenBsdlTest {
protected:
    IoVectorModel& Open(Form form = Form::kDialog, int mode = 2, const std::string& bsdl = genbsdltest::kSb24)
    {
        editor = std::make_unique<IoVectorModel>(shell.context, form);
        editor->m_strBsdlFile = bsdl;
        editor->m_nPackagePins = 24;
        editor->m_nPreloadMode = mode;
        return *editor;
    }
    std::unique_ptr<IoVectorModel> editor;
};

TEST_F(IoVector, TheSequentialGridShowsEachPinsKind)
{
    IoVectorModel& e = Open();
    ASSERT_EQ(e.InitVectorSet(), IoVectorModel::Start::kReady) << ::testing::PrintToString(Boxes());
    const Grid& g = e.Grid();
    EXPECT_EQ(g.RowLabels(), (std::vector<std::string>{"Pins 1 to 10", "Pins 11 to 20", "Pins 21 to 24"}));
    EXPECT_EQ(g.ColumnCount(), 10);
    EXPECT_EQ(g.m_bSequential, 1);
    struct Cell {
        int pin;
        std::uint8_t state;
    } cells[] = {{1, Grid::kTdi},  {2, Grid::kTms},  {3, Grid::kTck},    {4, Grid::kTdo},   {5, Grid::kVcc},
                 {6, Grid::kGnd},  {7, Grid::kLeave}, {17, Grid::kInLeave}, {21, Grid::kClock}, {22, Grid::kVcc},
                 {23, Grid::kGnd}, {24, Grid::kNoCell}, {25, 0},         {30, 0}};
    for (const Cell& c : cells)
        EXPECT_EQ(g.State((c.pin - 1) % 10, (c.pin - 1) / 10), c.state) << c.pin;
    EXPECT_EQ(e.PinDescription(6, 0), "Pin 7 -  (IO0)");
    EXPECT_EQ(e.PortLabel(0, 2), "PCLK0");
    EXPECT_TRUE(e.LegendShowsDefault());
}

TEST_F(IoVector, AllLowAndAllHighPreloadsKeepEachPinsKind)
{
    IoVectorModel& low = Open(Form::kDialog, 0);
    ASSERT_EQ(low.InitVectorSet(), IoVectorModel::Start::kReady);
    EXPECT_EQ(low.Grid().State(6, 0), Grid::kZero);
    EXPECT_EQ(low.Grid().State(6, 1), Grid::kInZero);
    EXPECT_EQ(low.Grid().State(0, 0), Grid::kTdi);
    IoVectorModel& high = Open(Form::kDialog, 1);
    ASSERT_EQ(high.InitVectorSet(), IoVectorModel::Start::kReady);
    EXPECT_EQ(high.Grid().State(6, 0), Grid::kHigh);
    EXPECT_EQ(high.Grid().State(6, 1), Grid::kInOne);
}

TEST_F(IoVector, ApplyDrivesAndMarksTheChosenPins)
{
    IoVectorModel& e = Open();
    ASSERT_EQ(e.InitVectorSet(), IoVectorModel::Start::kReady);
    ASSERT_TRUE(e.Apply());
    EXPECT_EQ(e.m_nBitLength, 24);
    EXPECT_EQ(e.m_aMask, std::vector<unsigned char>(3, 0)) << "every pin left alone: no bit counts";
    e.Grid().SetCellState(6, 0, Grid::kHigh); // IO0 driven high
    e.Grid().SetCellState(6, 1, Grid::kOne);  // IN0 expected 1
    ASSERT_TRUE(e.Apply());
    // IO0's output cell 1 and its control cell 0, IN0's cell 20.
    const std::string mask = IoVectorModel::VectorText(e.m_aMask, 24);
    const std::string data = IoVectorModel::VectorText(e.m_aBits, 24);
    EXPECT_EQ(mask.substr(0, 2), "0x");
    EXPECT_NE(std::stoul(mask.substr(2), nullptr, 16) & (1ul << 20), 0ul) << mask;
    EXPECT_NE(std::stoul(mask.substr(2), nullptr, 16) & (1ul << 1), 0ul) << mask;
    EXPECT_NE(std::stoul(data.substr(2), nullptr, 16) & (1ul << 1), 0ul) << data;
}

TEST(SvfStatement, HasADigitPerFourCellsAndBreaksEveryThirtyBytes)
{
    struct Case {
        int length;
        std::size_t digits;
    } cases[] = {{8, 2}, {12, 3}, {13, 4}, {16, 4}, {241, 61}, {240, 60}};
    for (const Case& c : cases) {
        std::vector<unsigned char> bits(static_cast<std::size_t>((c.length + 7) / 8), 0);
        const std::string s = IoVectorModel::SvfStatement(bits, c.length);
        const std::string head = "SDR\t" + std::to_string(c.length) + "\tTDI (";
        ASSERT_EQ(s.rfind(head, 0), 0u) << s;
        std::string digits = s.substr(head.size());
        digits = digits.substr(0, digits.find(')'));
        std::size_t n = 0;
        for (char ch : digits)
            n += std::isxdigit(static_cast<unsigned char>(ch)) ? 1 : 0;
        EXPECT_EQ(n, c.digits) << c.length;
        if (c.length == 240) {
            EXPECT_EQ(s.substr(s.size() - 8), "\r\n\t\t);\r\n");
        }
    }
    std::vector<unsigned char> cell0{0x80, 0};
    EXPECT_EQ(IoVectorModel::SvfStatement(cell0, 12), "SDR\t12\tTDI (001);\r\n");
}

TEST_F(IoVector, APreviousVectorShowsItsValuesAndOneOfAnotherLengthIsIgnored)
{
    IoVectorModel& e = Open(Form::kDialog, 3);
    e.m_aPreloadBits.assign(24, 1);
    e.m_nBitLength = 24;
    ASSERT_EQ(e.InitVectorSet(), IoVectorModel::Start::kReady);
    EXPECT_EQ(e.Grid().State(6, 1), Grid::kInOne) << "IN0 at its preloaded 1";
    EXPECT_TRUE(Boxes().empty());

    IoVectorModel& other = Open(Form::kDialog, 3);
    other.m_aPreloadBits.assign(16, 1);
    other.m_nBitLength = 16;
    ASSERT_EQ(other.InitVectorSet(), IoVectorModel::Start::kReady);
    EXPECT_EQ(other.Grid().State(6, 1), Grid::kInLeave) << "the BSDL file's own value";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("16 cells"), std::string::npos) << Boxes()[0];
}

TEST_F(IoVector, AnIovFileWrittenAndReadAgainGivesTheSameGrid)
{
    IoVectorModel& e = Open();
    ASSERT_EQ(e.InitVectorSet(), IoVectorModel::Start::kReady);
    e.Grid().SetCellState(7, 0, Grid::kLow);
    const std::string path = shell.folder.File("Vector.IOV");
    ASSERT_TRUE(e.SaveAs(path, false));
    ASSERT_TRUE(std::filesystem::exists(path)) << "kept as given, letter case included";
    const std::vector<std::string> rows = e.Grid().RowLabels();
    IoVectorModel& again = Open();
    again.m_strVectorFile = path;
    ASSERT_EQ(again.InitVectorSet(), IoVectorModel::Start::kReady);
    EXPECT_TRUE(again.GridFromFile());
    EXPECT_EQ(again.Grid().State(7, 0), Grid::kLow);
    EXPECT_EQ(again.Grid().RowLabels(), rows);
    EXPECT_EQ(again.m_nPinCount, 24);
}

TEST_F(IoVector, AForeignOrShortIovFileFallsBackToTheBsdlFile)
{
    for (const Form form : {Form::kDialog, Form::kPage}) {
        for (const std::string& bytes : {std::string("\x05" "a.bsd\x05" "Arial", 12), std::string("junk")}) {
            shell.ui = {};
            shell.context.ui = &shell.ui;
            const std::string path = shell.folder.File("foreign.iov");
            shelltest::WriteText(path, bytes);
            IoVectorModel& e = Open(form);
            e.m_strVectorFile = path;
            ASSERT_EQ(e.InitVectorSet(), IoVectorModel::Start::kReady);
            EXPECT_FALSE(e.GridFromFile());
            EXPECT_EQ(e.Grid().RowCount(), 3) << "the grid of the BSDL file, never an empty one";
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0], "IO Vector File is not compatibled for this version.\r\nSet to default.\r\n");
        }
    }
}

TEST_F(IoVector, APageAppliesItsPatternAsTheDevicesDynamicIo)
{
    XcfChainDev device;
    // The application-specific file of the design: its LVDS pair on pins 9 and 10.
    IoVectorModel& e = Open(Form::kPage, 2, genbsdltest::kData + "/sb24_design.bsm");
    e.m_pDevice = &device;
    ASSERT_EQ(e.InitVectorSet(), IoVectorModel::Start::kReady) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(e.Grid().State(8, 0), Grid::kPairLeave) << "the pair's positive pin";
    EXPECT_EQ(e.Grid().State(9, 0), Grid::kPairNegative);
    e.Grid().SetCellState(6, 0, Grid::kHigh);
    ASSERT_TRUE(e.Apply());
    const XcfDevOption* o = device.GetDeviceOption();
    EXPECT_STREQ(o->GetIOState(0), "Dynamic IO");
    EXPECT_EQ(o->GetPreloadLength(), 24);
    EXPECT_STREQ(o->GetIOLVDS(), "LVDS 1 (5:7);");
    EXPECT_EQ(std::string(o->GetIOVector()).size(), 8u);
    EXPECT_EQ(std::string(o->GetIOVectorMask()).rfind("0x", 0), 0u);
}

TEST_F(IoVector, APageWithoutABsdlFileEndsSilently)
{
    IoVectorModel& e = Open(Form::kPage, 2, "");
    EXPECT_EQ(e.InitVectorSet(), IoVectorModel::Start::kNoBsdl);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(IoVector, APinCountOtherThanThePackagesIsRefused)
{
    IoVectorModel& e = Open();
    e.m_nPackagePins = 48;
    EXPECT_EQ(e.InitVectorSet(), IoVectorModel::Start::kFailed);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Pins Number doesn't match selected device package.\r\n"});
}

} // namespace
