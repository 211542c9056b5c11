/*
 * Drives the file tool dialogs without their windows: the ISC converter, the JEDEC comparison and
 * the editors for data frames, security fields and USERCODE. A test picks a file, reads, changes a
 * value and writes, with answers to yes/no questions queued in the shell's user interface
 * beforehand and messages read from it afterwards. Written files are checked by reading them
 * again, mostly through a second dialog or a fresh opening, so a value left in memory cannot pass
 * for one on disk. Tests of refused writes compare the file with its earlier content. Sample files
 * are created in, or copied to, the shell's own folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/BLog.h"
#include "base/FileDoor.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/IscTestSupport.h"
#include "dataconv/tests/TestSupport.h"
#include "fusedata/SvpData.h"
#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/dialogs/filetools/DataFrameEditor.h"
#include "programs/tarkon/dialogs/filetools/IscConverter.h"
#include "programs/tarkon/dialogs/filetools/SecurityFields.h"
#include "programs/tarkon/dialogs/filetools/UesEditor.h"
#include "programs/tarkon/dialogs/filetools/tests/FileToolsTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/AppOptions.h"

namespace {

using namespace filetoolstest;

// True for fuses 0, 3, 6 and so on. A period of three does not divide a hexadecimal digit or a
// byte, so fuses moved by one of those would not match the pattern.
bool Even(int i) { return i % 3 == 0; }

// The fuse rows of fuse data as bits, each row its `width` last bits (the
// padding above them is the reader's).
std::vector<std::string> Fuses(SvpData& data, int width)
{
    std::vector<std::string> rows;
    SVFDataField* f = data.GetDataField("FuseArray_TDI");
    // Rows are counted from 1. A missing field ends the loop at once and gives an empty list,
    // which callers have to tell apart from real rows.
    for (int r = 1; f && r <= f->GetRowCount(); ++r) {
        std::string bits;
        for (const char h : jedtest::RowHex(data, "FuseArray_TDI", r)) {
            // Each hexadecimal digit becomes four bits, the highest first: A is 10 and gives 1010.
            const int v = std::stoi(std::string(1, h), nullptr, 16);
            for (int b = 3; b >= 0; --b)
                bits += (v >> b) & 1 ? '1' : '0';
        }
        // A width of 10 held in three digits, for example, drops the first 2 of 12 bits. The width
        // must not exceed the bits of the row, or the subtraction wraps around and substr throws.
        rows.push_back(bits.substr(bits.size() - static_cast<std::size_t>(width)));
    }
    return rows;
}

TEST(IscConverter, AnOrbitJedecFileBecomesAnIscFileOfTheSameFusesBesideIt)
{
    ProgramDatabase db;
    ASSERT_EQ(db.loaded, 0);
    tarkon::ShellContext& c = db.shell.context;
    // The folder name has a dot too, so cutting the path at its first dot would lose part of the
    // folder and the file name with it.
    const std::string folder = db.shell.folder.File("Work.d");
    const std::string jed = WriteJedec(folder + "/Design.JED", 3404, Even);
    CISCDeviceInfoDlg dialog(c);
    dialog.OnInitDialog();
    // The last argument is the part's ordering text; the entity name below is made from it with
    // the hyphen turned into an underscore.
    ASSERT_TRUE(dialog.OnSelected("Orbit", "or32", "TQFP44", "OR32-5T44C"));
    EXPECT_EQ(dialog.m_strDeviceName, "or32");
    EXPECT_EQ(dialog.m_strEntityName, "OR32_5T44C");
    EXPECT_EQ(dialog.m_strEntityList, "OR32_5T44C, \n\t\t\t\t\t\tOR32_5J44C");
    EXPECT_TRUE(dialog.m_bOverwriteEnabled);
    dialog.OnDataFileChosen(jed);
    // The name as typed, cut at its last extension only.
    EXPECT_EQ(dialog.m_strIscFile, folder + "/Design.isc");
    // A result above 0 counts as success as well, so just the negative ones fail here.
    ASSERT_GE(dialog.OnOK(), 0) << db.shell.Log();
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "Generate ISC Data File Successful.\r\n");
    // OK also stores the state of the overwrite choice in the settings, which is why the setting
    // is read after it.
    EXPECT_EQ(tarkon::ReadSetting(c, "Overwrite ISC data file UES", "Overwrite"), "FALSE");

    // Read back, the ISC data file holds the JEDEC file's fuses.
    DeviceInfo* record = c.g_pDeviceList->GetDeviceWithCodeName("or32");
    // Each reader gets its own DeviceInfo made from the record, so the two reads do not share one
    // object.
    auto fromJedec = std::make_unique<DeviceInfo>(record);
    auto fromIsc = std::make_unique<DeviceInfo>(record);
    SvpData jedecData, iscData;
    // The two readers signal success differently here: 0 from the JEDEC reader and 1 from the ISC
    // reader.
    ASSERT_EQ(JEDEC2SVFPlus(jed.c_str(), fromJedec.get(), 1, &jedecData, "", "", "", ""), 0);
    ASSERT_EQ(ISC2SVFPlus(dialog.m_strIscFile.c_str(), fromIsc.get(), 1, &iscData, "", "", "", "",
                          static_cast<BObjList*>(nullptr), nullptr, nullptr),
              1);
    const int width = static_cast<int>(record->GetDataLength());
    // Fuses returns an empty list when the field is absent, so the number of rows is checked
    // first. Without this, two reads that found nothing would compare equal on the next line.
    EXPECT_EQ(Fuses(jedecData, width).size(), record->GetAddressLength());
    EXPECT_EQ(Fuses(iscData, width), Fuses(jedecData, width));
}

TEST(IscConverter, RefusalsAndTheExistingFileQuestion)
{
    ProgramDatabase db;
    tarkon::ShellContext& c = db.shell.context;
    CISCDeviceInfoDlg dialog(c);
    EXPECT_FALSE(dialog.OnSelected("Nova", "x", "", ""));
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "Device Family is not Valid!\r\n");
    // The refused selection left the form's fields unfilled, so OK stops before it looks at a
    // file.
    EXPECT_EQ(dialog.OnOK(), -1);
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "Please fill up all the edit fields!\nOperation Aborted.\r\n");
    ASSERT_TRUE(dialog.OnSelected("Orbit", "or64", "TQFP44", "OR64-5T44C"));
    // A JEDEC file of another size is refused for the device.
    dialog.OnDataFileChosen(WriteJedec(db.shell.folder.File("small.jed"), 100, Even));
    const std::string isc = dialog.m_strIscFile;
    shelltest::WriteText(isc, "older");
    // 0 is a No. The first OnOK ends at the question; the second gets past it and fails on the 100
    // fuses, which do not fit the device.
    db.shell.ui.answers = {0};
    EXPECT_EQ(dialog.OnOK(), -1);
    EXPECT_EQ(db.shell.ui.Texts("yesno").back(), isc + "\r\nThis file already exists.\r\nOverwrite existing file?");
    EXPECT_EQ(dialog.OnOK(), -1);
    EXPECT_NE(db.shell.ui.Texts("box").back().find("JEDEC file is invalid for this device"), std::string::npos);
    // The old ISC file has to survive both the No and the failed conversion, so it may not be
    // emptied before the JEDEC file is accepted.
    EXPECT_EQ(shelltest::ReadText(isc), "older");
}

// The JEDEC file the converter reads is no output, whatever the answer to
// the overwrite question would be.
TEST(IscConverter, AnOutputThatIsTheJedecFileIsRefusedBeforeTheQuestion)
{
    ProgramDatabase db;
    CISCDeviceInfoDlg dialog(db.shell.context);
    ASSERT_TRUE(dialog.OnSelected("Orbit", "or32", "TQFP44", "OR32-5T44C"));
    const std::string jed = WriteJedec(db.shell.folder.File("Design.jed"), 3404, Even);
    const std::string before = shelltest::ReadText(jed);
    dialog.OnDataFileChosen(jed);
    // Set after OnDataFileChosen, because that call fills in the output name itself and would
    // replace this one.
    dialog.m_strIscFile = jed;
    EXPECT_EQ(dialog.OnOK(), -1);
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "Error:  output file " + jed + " is the input file\r\n");
    EXPECT_TRUE(db.shell.ui.Texts("yesno").empty());
    EXPECT_EQ(shelltest::ReadText(jed), before);
}

// An ISC data file another window has in use (here a chain window's U3
// data) is refused in the door's words before the overwrite question.
TEST(IscConverter, AnOutputInUseIsRefusedBeforeTheQuestion)
{
    ProgramDatabase db;
    CISCDeviceInfoDlg dialog(db.shell.context);
    ASSERT_TRUE(dialog.OnSelected("Orbit", "or32", "TQFP44", "OR32-5T44C"));
    dialog.OnDataFileChosen(WriteJedec(db.shell.folder.File("Design.jed"), 3404, Even));
    const std::string isc = dialog.m_strIscFile;
    shelltest::WriteText(isc, "older");
    // Held in a named variable so that the entry lasts until the test ends; an unnamed result
    // would be destroyed at the end of this statement. The text given here is what the refusal
    // repeats: U3 data becomes "is the U3 data file".
    const bkit::FileUse held = bkit::FilesInUse::Enter(isc, "U3 data");
    EXPECT_EQ(dialog.OnOK(), -1);
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "Error:  output file " + isc + " is the U3 data file\r\n");
    EXPECT_TRUE(db.shell.ui.Texts("yesno").empty());
    EXPECT_EQ(shelltest::ReadText(isc), "older");
}

TEST(IscConverter, EntityTextKeepsTheSeparators)
{
    // Hyphen and slash become underscores and a blank inside a name is dropped, so A-1/B 2 gives
    // A_1_B2. The comma, blank, line break and tab between two names stay, as the entity list is
    // laid out with them.
    EXPECT_EQ(CISCDeviceInfoDlg::EntityText("A-1/B 2, \n\tC-3"), "A_1_B2, \n\tC_3");
}

class JedecCompare : public ::testing::Test {
protected:
    ProgramDatabase db;
    // Declared after db because it is built from db's context: members are created in the order of
    // declaration and destroyed in reverse.
    CJedecCompareDlg dialog{db.shell.context};
    std::string A(const char* name, int flipped = -1)
    {
        // The != works as an exclusive or, so the pattern is inverted at one fuse and kept
        // elsewhere. Fuse 1234 leaves remainder 1 when divided by 3, so it changes from clear to
        // set. With the default of -1 no index matches and the plain pattern is written.
        return WriteJedec(db.shell.folder.File(name), 3404, [flipped](int i) { return (i == flipped) != Even(i); });
    }
};

TEST_F(JedecCompare, IdenticalFilesAndOneFuseApartAreToldAndTheReportOpens)
{
    dialog.OnFirstFileChosen(A("First.JED"));
    EXPECT_EQ(dialog.m_strOutputFile, db.shell.folder.File("First.out"));
    dialog.m_strSecondFile = A("second.jed");
    // OnOK has three outcomes in these tests: 0 for identical files, 1 for different ones and -1
    // when no comparison was made.
    EXPECT_EQ(dialog.OnOK(), 0);
    EXPECT_NE(db.shell.ui.Texts("box").back().find("are identical"), std::string::npos);
    EXPECT_TRUE(dialog.m_bViewEnabled);
    dialog.m_strSecondFile = A("third.jed", 1234);
    // The first run left a report of this name, so this run meets the overwrite question; 1 is a
    // Yes.
    db.shell.ui.answers = {1};
    EXPECT_EQ(dialog.OnOK(), 1);
    EXPECT_NE(db.shell.ui.Texts("box").back().find("are different"), std::string::npos);
    // The two files differ in fuse 1234 alone, so the report must count exactly one error.
    EXPECT_NE(shelltest::ReadText(dialog.m_strOutputFile).find("% Error count:  1*"), std::string::npos);
    std::vector<std::string> started;
    // The 42 stands for a viewer that started, which OnView turns into 0.
    ASSERT_EQ(dialog.OnView([&](const std::string& p, const std::vector<std::string>& a) {
        started.push_back(p + " " + a.front());
        return 42;
    }),
              0);
    EXPECT_EQ(started, std::vector<std::string>{"xdg-open " + dialog.m_strOutputFile});
}

TEST_F(JedecCompare, AFileThatCannotBeReadIsAFailureNotADifference)
{
    dialog.OnFirstFileChosen(A("first.jed"));
    dialog.m_strSecondFile = db.shell.folder.File("text.jed");
    shelltest::WriteText(dialog.m_strSecondFile, "no JEDEC here");
    EXPECT_EQ(dialog.OnOK(), -1);
    EXPECT_NE(db.shell.ui.Texts("box").back().find("could not be compared"), std::string::npos);
    // The report could still be written although an input could not be read, so the button stays
    // on to let the user open it.
    EXPECT_TRUE(dialog.m_bViewEnabled) << "the report says which file";
    // A report that cannot be written is one too, and sends nobody to it;
    // a folder of its name is not shown as the report.
    dialog.m_strSecondFile = A("second.jed");
    // The first name lies in a folder that does not exist, the second is a folder itself; neither
    // can be opened for writing.
    for (const std::string& report : {db.shell.folder.File("none/report.out"), db.shell.folder.Path()}) {
        dialog.m_strOutputFile = report;
        // A Yes is ready in case the question comes, so that the -1 below cannot be the result of
        // a No.
        db.shell.ui.answers = {1};
        EXPECT_EQ(dialog.OnOK(), -1);
        const std::string said = db.shell.ui.Texts("box").back();
        EXPECT_NE(said.find("could not be compared"), std::string::npos) << said;
        EXPECT_NE(said.find("The output file " + report + " could not be written."), std::string::npos) << said;
        EXPECT_EQ(said.find("View the output file"), std::string::npos) << said;
        // The run before this loop switched the button on, so a failed report has to switch it off
        // again and not just leave it alone.
        EXPECT_FALSE(dialog.m_bViewEnabled) << report;
    }
}

// The report never takes the place of either file it compares.
TEST_F(JedecCompare, AReportOverEitherFileIsRefusedBeforeTheQuestion)
{
    dialog.m_strFirstFile = A("first.jed");
    dialog.m_strSecondFile = A("second.jed", 1234);
    // Each input takes its turn as the output. Testing against the first file alone would let a
    // report replace the second.
    for (const std::string* file : {&dialog.m_strFirstFile, &dialog.m_strSecondFile}) {
        const std::string input = *file;
        const std::string before = shelltest::ReadText(input);
        dialog.m_strOutputFile = input;
        EXPECT_EQ(dialog.OnOK(), -1) << input;
        EXPECT_EQ(db.shell.ui.Texts("box").back(), "Error:  output file " + input + " is the input file\r\n");
        EXPECT_EQ(shelltest::ReadText(input), before);
    }
    // Checked after both runs: neither of them got as far as asking.
    EXPECT_TRUE(db.shell.ui.Texts("yesno").empty());
}

// A report over a file another window has in use is refused in the door's
// words before the overwrite question.
TEST_F(JedecCompare, AReportOverAFileInUseIsRefusedBeforeTheQuestion)
{
    dialog.m_strFirstFile = A("first.jed");
    dialog.m_strSecondFile = A("second.jed");
    dialog.m_strOutputFile = db.shell.folder.File("held.out");
    // The output must already exist, or the missing overwrite question at the end would prove
    // nothing.
    shelltest::WriteText(dialog.m_strOutputFile, "held");
    const bkit::FileUse held = bkit::FilesInUse::Enter(dialog.m_strOutputFile, "U3 data");
    EXPECT_EQ(dialog.OnOK(), -1);
    EXPECT_EQ(db.shell.ui.Texts("box").back(),
              "Error:  output file " + dialog.m_strOutputFile + " is the U3 data file\r\n");
    EXPECT_TRUE(db.shell.ui.Texts("yesno").empty());
    EXPECT_EQ(shelltest::ReadText(dialog.m_strOutputFile), "held");
}

TEST_F(JedecCompare, MissingFilesAreRefusedFirst)
{
    struct Case {
        const char* first;
        const char* second;
        const char* output;
        const char* box;
    };
    const std::string missing = db.shell.folder.File("gone.jed");
    // A first name without the JEDEC extension is answered like an empty one. The null box marks
    // the message that contains a path and so is put together in the loop. The pointer from c_str
    // stays valid because missing outlives the table.
    const Case cases[] = {
        {"", "x.jed", "r.out", "Please Enter Fisrt Jedec File.\r\n"},
        {"a.txt", "x.jed", "r.out", "Please Enter Fisrt Jedec File.\r\n"},
        {missing.c_str(), "x.jed", "r.out", nullptr},
    };
    for (const Case& c : cases) {
        dialog.m_strFirstFile = c.first;
        dialog.m_strSecondFile = c.second;
        dialog.m_strOutputFile = c.output;
        EXPECT_EQ(dialog.OnOK(), -1) << c.first;
        EXPECT_EQ(db.shell.ui.Texts("box").back(), c.box ? c.box : "File" + missing + ": Not Found or Invalid.\r\n");
    }
}

class DataFrame : public ::testing::Test {
protected:
    BitstreamDatabase db;
    CDataFrameEditorDlg editor{db.shell.context};
    // Run before each test body, so the tests start at OnBrowse.
    void SetUp() override { editor.OnInitDialog(); }
    // Replaces the whole table as if it had been typed in; a row holds the frame number, the bit
    // number and the value, all as text.
    void List(std::vector<CDataFrameEditorDlg::Row> rows) { editor.m_rows = std::move(rows); }
};

TEST_F(DataFrame, AFrameBitIsWrittenAndReadBackFromAValidFile)
{
    const std::string rbt = db.Bitstream("Bitstream ASCII");
    // An empty path means that no bitstream could be made, and the tests stop there instead of
    // browsing for nothing.
    ASSERT_FALSE(rbt.empty());
    ASSERT_TRUE(editor.OnBrowse(rbt));
    EXPECT_EQ(editor.m_devices, std::vector<std::string>{"RV-T8"});
    EXPECT_EQ(editor.m_strCaption, rbt);
    // The first and third rows name a bit, with an empty value or a question mark to be filled by
    // Read. The blank row between them has to vanish, leaving two.
    List({{"2", "5", ""}, {"", "", ""}, {"3", "60", "?"}});
    ASSERT_EQ(editor.OnRead(), 0) << db.shell.Log();
    ASSERT_EQ(editor.m_rows.size(), 2u) << "rows without both numbers go";
    EXPECT_EQ(editor.m_strRowTitle, "Row (start from 0 to 7)");
    // rfind with position 0 tests for the beginning of the text, so the last column number is left
    // open.
    EXPECT_EQ(editor.m_strColumnTitle.rfind("Column (start from 0 to ", 0), 0u);
    const std::string was = editor.m_rows[0].value;
    // The value is inverted and not set to a fixed one, so the write changes the file whatever the
    // bit was before.
    editor.m_rows[0].value = was == "1" ? "0" : "1";
    // Written as a binary file beside the ASCII one.
    const std::string bit = db.shell.folder.File("edited.bit");
    ASSERT_EQ(editor.OnSaveAs(bit), 0) << db.shell.ui.Texts("box").back();
    // A second editor knows nothing but the file, so the values it shows must have come from disk.
    CDataFrameEditorDlg again(db.shell.context);
    again.OnInitDialog();
    ASSERT_TRUE(again.OnBrowse(bit));
    again.m_rows = {{"2", "5", "?"}, {"3", "60", "?"}};
    // The model is built again from the written file: its CRCs hold.
    ASSERT_EQ(again.OnRead(), 0) << db.shell.ui.Texts("box").back();
    EXPECT_EQ(again.m_rows[0].value, was == "1" ? "0" : "1");
    // The bit that was not edited must come through the change from ASCII to binary form as it
    // was.
    EXPECT_EQ(again.m_rows[1].value, editor.m_rows[1].value);
}

// Written over a file another window has in use: refused in the door's
// words, the file as it was.
TEST_F(DataFrame, AWriteOverAFileInUseIsRefused)
{
    const std::string rbt = db.Bitstream("Bitstream ASCII");
    ASSERT_FALSE(rbt.empty());
    ASSERT_TRUE(editor.OnBrowse(rbt));
    List({{"2", "5", ""}});
    ASSERT_EQ(editor.OnRead(), 0) << db.shell.Log();
    // Without a changed value, an unchanged file at the end would not show that the write was
    // stopped.
    editor.m_rows[0].value = editor.m_rows[0].value == "1" ? "0" : "1";
    const std::string before = shelltest::ReadText(rbt);
    const bkit::FileUse held = bkit::FilesInUse::Enter(rbt, "U1 data");
    EXPECT_EQ(editor.OnWrite(), -1);
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "Error:  output file " + rbt + " is the U1 data file\r\n");
    EXPECT_EQ(shelltest::ReadText(rbt), before);
}

TEST_F(DataFrame, RowsNamingNoFrameOrNeverReadAreRefusedAndNothingIsWritten)
{
    const std::string rbt = db.Bitstream("Bitstream ASCII");
    ASSERT_TRUE(editor.OnBrowse(rbt));
    const std::string before = shelltest::ReadText(rbt);
    // The row title in the test above gives frames 0 to 7, so frame 99 does not exist. Read and
    // Write both refuse it; Write does not rely on an earlier Read.
    List({{"99", "5", "1"}});
    EXPECT_EQ(editor.OnRead(), -1);
    EXPECT_NE(db.shell.ui.Texts("box").back().find("names no data frame"), std::string::npos);
    EXPECT_EQ(editor.OnWrite(), -1);
    // The frame and bit are valid here, but the question mark is neither 0 nor 1, so there is
    // nothing to write.
    List({{"2", "5", "?"}});
    EXPECT_EQ(editor.OnWrite(), -1);
    EXPECT_NE(db.shell.ui.Texts("box").back().find("has no value"), std::string::npos);
    EXPECT_EQ(shelltest::ReadText(rbt), before);
    EXPECT_FALSE(editor.OnBrowse(db.shell.folder.File("x.txt")));
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "Data file is invalid.\r\n");
}

// A design of a shipped Rovip part with empty rows, written compressed.
std::string CompressedBitstream(shelltest::TestShell& shell, DeviceInfo& d)
{
    SvpData data;
    const int width = static_cast<int>(d.GetDataLength());
    // Each field gets one all-zero row per address. The digits are rounded up to whole bytes: a
    // width of 10 needs 2 bytes and so 4 digits.
    for (const char* field : {"FuseArray_TDI", "FuseArray_TDO", "FuseArray_MASK"})
        for (unsigned r = 0; r < d.GetAddressLength(); ++r)
            isctest::AddHexRow(data, field, width, std::string(static_cast<std::size_t>((width + 7) / 8 * 2), '0'));
    isctest::AddHexRow(data, "Control_Register_0_TDI", 32, "01000000");
    isctest::AddHexRow(data, "Control_Register_0_TDO", 32, "01000000");
    isctest::AddHexRow(data, "Usercode_TDI", 32, "12345678");
    isctest::AddHexRow(data, "Usercode_TDO", 32, "12345678");
    const std::string path = shell.folder.File("compressed.bit");
    const std::string log = shell.folder.File("compress.log");
    // A result of 0 means the file was written, and its path is returned. Otherwise the path is
    // empty, so callers must test it before use; the reason is in compress.log.
    return XFPObjectFactory::GenerateBitstreamFile(d, data, log.c_str(), "Bitstream Binary", path.c_str(), "1.0",
                                                   "Program", false, eCompressOn, eSecureLeave, eIgnoreIDLeave,
                                                   nullptr, nullptr) == 0
               ? path
               : std::string();
}

// The bits set in the fuse-data frames of a bitstream file, (frame, bit).
std::vector<std::pair<int, int>> SetFrameBits(DeviceInfo& d, const std::string& file, bool& compressed)
{
    BLog log((file + ".log").c_str(), "a");
    XFPBitstreamModel model;
    std::vector<std::pair<int, int>> set;
    // When no model can be built the list is empty and compressed keeps its old value. Callers
    // therefore set it to false before the call and expect true after it.
    if (XFPObjectFactory::CreateConfigBitstreamModel(model, d, log, file.c_str()) != 0)
        return set;
    // Noted before the next step, which switches the compression of the model off.
    compressed = model.IsCompressed();
    // Bits are looked up by frame and position, so the model is expanded first; in the compressed
    // stream a frame's bits are not found at their own places.
    if (compressed && model.Compress(eCompressOff, true) != 0)
        return set;
    // Frames and bits are visited in rising order, so the result is sorted and can be compared
    // directly with a list written in that order. A frame without a Data component adds nothing.
    for (int frame = 0; frame < model.GetFuseDataFrameCount(); ++frame)
        if (XFPFrameComponentModel* data = model.GetFuseDataFrame(frame)->GetComponent("Data", false))
            for (int b = 0; b < data->GetBitSize(); ++b)
                if (data->IsBitSet(b))
                    set.emplace_back(frame, b);
    return set;
}

TEST(DataFrameEditor, ACompressedBitstreamIsEditedInItsFramesAndStaysCompressed)
{
    ProgramDatabase db;
    ASSERT_GE(db.loaded, 0);
    for (const char* name : {"PR1-S1", "PR2-S1", "PR3-S2"}) {
        // Adds the device name to each failure in this pass of the loop.
        SCOPED_TRACE(name);
        DeviceInfo* d = db.shell.context.g_pDeviceList->GetDeviceWithName(name);
        ASSERT_NE(d, nullptr);
        const std::string bit = CompressedBitstream(db.shell, *d);
        ASSERT_FALSE(bit.empty()) << shelltest::ReadText(db.shell.folder.File("compress.log"));
        bool compressed = false;
        // This call also fills in compressed, so it has to come before the check of that flag. The
        // design starts with no bit set, which makes each bit found later one the editor wrote.
        ASSERT_TRUE(SetFrameBits(*d, bit, compressed).empty());
        ASSERT_TRUE(compressed) << "the fixture is compressed";
        CDataFrameEditorDlg editor(db.shell.context);
        editor.OnInitDialog();
        ASSERT_TRUE(editor.OnBrowse(bit));
        ASSERT_EQ(editor.m_devices, std::vector<std::string>{name});
        // Frames are counted from 0, so the last one is the address length less one. An edit there
        // shows that the frame order holds to the end of the data.
        const std::string last = std::to_string(d->GetAddressLength() - 1);
        // The values are given at once, without a Read, which Write accepts as long as each row
        // has a number for frame and bit and a value.
        editor.m_rows = {{"2", "5", "1"}, {last, "8000", "1"}};
        ASSERT_EQ(editor.OnWrite(), 0) << db.shell.ui.Texts("box").back();
        // Reset because it is still true from the first check, and a file that could not be read
        // would otherwise pass as compressed.
        compressed = false;
        // The whole list is compared, so a stray bit set in some other frame would fail as well as
        // a missing one.
        EXPECT_EQ(SetFrameBits(*d, bit, compressed),
                  (std::vector<std::pair<int, int>>{{2, 5}, {static_cast<int>(d->GetAddressLength()) - 1, 8000}}));
        EXPECT_TRUE(compressed);
        // Read shows the frames' bits, not the compressed stream's.
        editor.m_rows = {{"2", "5", "?"}, {last, "8000", "?"}, {"3", "3", "?"}};
        ASSERT_EQ(editor.OnRead(), 0) << db.shell.ui.Texts("box").back();
        // The two written bits read 1, and bit 3 of frame 3, which was never touched, reads 0.
        EXPECT_EQ(editor.m_rows[0].value + editor.m_rows[1].value + editor.m_rows[2].value, "110");
        // Each device uses the same file name, so the file is removed to let the next pass start
        // without it.
        fs::remove(bit);
    }
}

TEST(SecurityFields, ASecuredCopyReadsBackSecuredAndTheDatabaseKeepsItsRecord)
{
    BitstreamDatabase db;
    const std::string bit = db.Bitstream("Bitstream Binary");
    ASSERT_FALSE(bit.empty());
    DeviceInfo* record = db.shell.context.g_pDeviceList->GetDeviceWithName("RV-T8");
    // Taken by value before any edit, to be compared with the record at the very end.
    const auto before = record->GetlistPersistent_fuse();
    CSecurityFieldsDlg editor(db.shell.context);
    editor.OnInitDialog();
    // Read has nothing to work on until Browse accepts a file, and the button follows that.
    EXPECT_FALSE(editor.m_bReadEnabled);
    ASSERT_TRUE(editor.OnBrowse(bit));
    EXPECT_TRUE(editor.m_bReadEnabled);
    EXPECT_EQ(editor.m_columns, (std::vector<std::string>{"Security", "Persistent"}));
    ASSERT_GE(editor.OnRead(), 0) << db.shell.Log();
    EXPECT_EQ(editor.m_cells[0].text, "OFF");
    // A click changes the cell's value: cell 0 is Security, cell 1 is Persistent, in the order of
    // the columns.
    editor.OnGridClick(0);
    editor.OnGridClick(1);
    // Read after the click, so this is the edited text that the copy must show.
    const std::string persistent = editor.m_cells[1].text;
    // The source is a binary bitstream and the copy has the extension of the ASCII form, so the
    // write also changes the form of the file.
    const std::string copy = db.shell.folder.File("secured.rbt");
    ASSERT_EQ(editor.OnSaveAs(copy), 0) << db.shell.ui.Texts("box").back();

    CSecurityFieldsDlg again(db.shell.context);
    again.OnInitDialog();
    ASSERT_TRUE(again.OnBrowse(copy));
    ASSERT_GE(again.OnRead(), 0);
    EXPECT_EQ(again.m_cells[0].text, "ON");
    EXPECT_EQ(again.m_cells[1].text, persistent);
    EXPECT_EQ(record->GetlistPersistent_fuse(), before) << "the database's record is not the one edited";
}

// Written over itself with its persistent fuse changed, a JEDEC file keeps
// its header, notes, QP field and layout: one fuse digit, the C field and
// the transmission checksum change, and no U field comes in.
TEST(SecurityFields, AJedecFileWrittenOverItselfChangesOnlyTheFuseAndItsChecksums)
{
    ProgramDatabase db;
    const std::string original = kSource + "/examples/u3.jed";
    const std::string jed = db.shell.folder.File("u3.jed");
    // The editor writes over its input, so it works on a copy and the example stays available for
    // the comparison.
    fs::copy_file(original, jed);
    CSecurityFieldsDlg editor(db.shell.context);
    editor.OnInitDialog();
    ASSERT_TRUE(editor.OnBrowse(jed)) << db.shell.Log();
    ASSERT_GE(editor.OnRead(), 0) << db.shell.Log();
    const std::string persistent = editor.m_cells[1].text;
    editor.OnGridClick(1);
    ASSERT_EQ(editor.OnWrite(), 0) << db.shell.ui.Texts("box").back();

    const std::string source = jedtest::ReadFile(original), text = jedtest::ReadFile(jed);
    // The loop below compares the files position by position, which has a meaning only if nothing
    // was inserted or removed. An added U field would already fail here.
    ASSERT_EQ(text.size(), source.size());
    // The search for the C field includes the line break before it, so a C inside a note is not
    // taken for it; adding 1 moves from the line break to the C itself.
    const std::size_t list = source.find("L00000"), checksum = source.find("\nC") + 1, etx = source.find('\x03');
    int fuses = 0, elsewhere = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (text[i] == source[i])
            continue;
        // Differences are sorted by place. Those between the fuse list and the C field count as
        // fuses. With the C at position p, its digits are p+1 to p+4, and the transmission
        // checksum is the four characters after ETX. A difference anywhere else is one that must
        // not occur.
        if (i > list && i < checksum)
            ++fuses;
        else if (!(i > checksum && i < checksum + 5) && !(i > etx && i <= etx + 4))
            ++elsewhere;
    }
    EXPECT_EQ(fuses, 1);
    EXPECT_EQ(elsewhere, 0);
    // The fuse checksum adds up the fuses as bytes in 16 bits. One changed fuse moves the sum by a
    // power of two between 1 and 128, so the field cannot stay the same.
    EXPECT_NE(text.substr(checksum, 6), source.substr(checksum, 6));
    DeviceInfo* record = db.shell.context.g_pDeviceList->GetDeviceWithName("SF-256");
    ASSERT_TRUE(record);
    std::uint16_t expected = 0, stored = 0;
    // The two checks use different codes for a match: 0 for the fuse data and 1 for the
    // transmission.
    EXPECT_EQ(ValidDataChecksum(jed.c_str(), record, expected, stored), 0);
    EXPECT_EQ(ValidTransmissionChecksum(jed.c_str(), expected, stored), 1);

    CSecurityFieldsDlg again(db.shell.context);
    again.OnInitDialog();
    ASSERT_TRUE(again.OnBrowse(jed));
    ASSERT_GE(again.OnRead(), 0);
    EXPECT_NE(again.m_cells[1].text, persistent);
}

// Written over a file another window has in use: refused in the door's
// words before the overwrite question.
TEST(SecurityFields, AWriteOverAFileInUseIsRefusedBeforeTheQuestion)
{
    ProgramDatabase db;
    const std::string jed = db.shell.folder.File("u3.jed");
    fs::copy_file(kSource + "/examples/u3.jed", jed);
    CSecurityFieldsDlg editor(db.shell.context);
    editor.OnInitDialog();
    ASSERT_TRUE(editor.OnBrowse(jed)) << db.shell.Log();
    ASSERT_GE(editor.OnRead(), 0) << db.shell.Log();
    // Changes the persistent fuse, so a write that went through would show in the file.
    editor.OnGridClick(1);
    const bkit::FileUse held = bkit::FilesInUse::Enter(jed, "U3 data");
    EXPECT_EQ(editor.OnWrite(), -1);
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "Error:  output file " + jed + " is the U3 data file\r\n");
    EXPECT_TRUE(db.shell.ui.Texts("yesno").empty());
    // The file began as a copy of the example, so the example serves as its earlier content.
    EXPECT_EQ(shelltest::ReadText(jed), shelltest::ReadText(kSource + "/examples/u3.jed"));
}

TEST(SecurityFields, ADeviceWithoutPersistentFusesIsRefusedAtBrowse)
{
    ProgramDatabase db;
    const std::string jed = WriteJedec(db.shell.folder.File("or.jed"), 3404, Even);
    CSecurityFieldsDlg editor(db.shell.context);
    editor.OnInitDialog();
    EXPECT_FALSE(editor.OnBrowse(jed));
    EXPECT_FALSE(editor.m_bReadEnabled);
    EXPECT_EQ(db.shell.ui.Texts("box").back(),
              "Data file is invalid or \r\nthe device does not have Persistent fuse.\r\n");
    // A refused file leaves no device chosen, so a click on the grid must answer with a message
    // and not reach for a cell.
    editor.OnGridClick(0);
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "Please Select Device.\r\n");
}

class UesEditor : public ::testing::Test {
protected:
    ProgramDatabase db;
    CUESEditorDlg editor{db.shell.context};
    // Takes the last box, so at least one must have been shown. In the assertions that append it
    // after <<, it is called only when they fail.
    std::string Box() const { return db.shell.ui.Texts("box").back(); }
    // The editor opened in a display form on an OR-32 JEDEC file, read.
    void Open(int mode, const std::string& jed)
    {
        // OnInitDialog takes the display form from the settings, so the setting has to be written
        // first. Calling this again puts the same editor into another form and reads the file
        // anew.
        tarkon::WriteUesDisplayMode(db.shell.context, mode);
        editor.OnInitDialog();
        ASSERT_TRUE(editor.OnBrowse(jed)) << Box();
        ASSERT_EQ(editor.OnRead(), 0) << Box();
    }
};

TEST_F(UesEditor, AUsercodeWrittenInEachFormReadsBackInTheOthers)
{
    ASSERT_EQ(db.loaded, 0);
    const std::string jed = WriteJedec(db.shell.folder.File("Design.JED"), 3404, Even);
    Open(1, jed);
    EXPECT_EQ(editor.m_strCaption, jed);
    EXPECT_EQ(editor.m_devices, std::vector<std::string>{"OR-32"});
    // The counter shows the bits and the most characters the field takes: 32 bits are 8
    // hexadecimal digits, 4 ASCII characters or 10 decimal digits.
    EXPECT_EQ(editor.m_strCounter, "32/8");
    EXPECT_EQ(editor.m_nLimit, 8);
    // Yes is queued for the question a write asks before it replaces the data file.
    db.shell.ui.answers = {1, 1};
    ASSERT_EQ(editor.OnWrite("41424344"), 0) << Box();
    EXPECT_EQ(Box(), "UES write to file successful.\r\n");
    EXPECT_EQ(db.shell.ui.Texts("yesno").back(), "Overwrite the Data file?\r\n");

    // The digits 41, 42, 43 and 44 are the codes of A, B, C and D, so the same four bytes show as
    // ABCD.
    Open(2, jed);
    EXPECT_EQ(editor.m_strUES, "41424344");
    EXPECT_EQ(editor.m_strValue, "ABCD");
    EXPECT_EQ(editor.m_strCounter, "32/4");
    // '.' and a character below blank are written as FF.
    ASSERT_EQ(editor.OnWrite("A.C\x01"), 0) << Box();
    Open(1, jed);
    EXPECT_EQ(editor.m_strValue, "41FF43FF");

    Open(3, jed);
    EXPECT_EQ(editor.m_strCounter, "32/10");
    // The largest 32-bit number, which is FFFFFFFF in hexadecimal.
    ASSERT_EQ(editor.OnWrite("4294967295"), 0) << Box();
    Open(1, jed);
    EXPECT_EQ(editor.m_strValue, "FFFFFFFF");
    Open(3, jed);
    EXPECT_EQ(editor.m_strValue, "4294967295");
    // Taken after the last successful write; the three refusals that follow must all leave this
    // content.
    const std::string before = shelltest::ReadText(jed);
    // One more than the largest value, with the same ten digits, so the refusal is about the
    // number and not its length.
    EXPECT_EQ(editor.OnWrite("4294967296"), -1);
    EXPECT_EQ(Box(), "Cannot exceed 32 bit maximum integer.\r\n");
    // The value is just 1, but the text has eleven characters. The length is limited separately,
    // and leading zeros count.
    EXPECT_EQ(editor.OnWrite("00000000001"), -1);
    EXPECT_EQ(Box(), "UES exceeds maximum number of digits.\r\n");
    // An empty hexadecimal value asks first; No leaves the file as it was.
    Open(1, jed);
    db.shell.ui.answers = {0};
    EXPECT_EQ(editor.OnWrite(""), -1);
    EXPECT_EQ(db.shell.ui.Texts("yesno").back(), "Clear UESField?\nThe UES field will be filled with all 1's");
    EXPECT_EQ(shelltest::ReadText(jed), before);
}

TEST_F(UesEditor, TheDisplayFormsOfAUesText)
{
    struct Case {
        const char* ues;
        int mode;
        const char* shown;
    };
    // In ASCII a dot stands for a real dot (2E) and also for codes that cannot be printed (7F,
    // 1F). A single digit left at the end is dropped, so 4142434 gives ABC. The G in 4G counts as
    // 0, making 40, the code of @. Sixteen digits with a zero upper half give the same decimal
    // number as the lower eight.
    const Case cases[] = {
        {"41424344", 2, "ABCD"},        {"41424344", 3, "1094861636"}, {"2E7F1F41", 2, "...A"},
        {"4142434", 2, "ABC"},          {"4G", 2, "@"},                {"0000000041424344", 3, "1094861636"},
        {"....", 1, "...."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUESEditorDlg::ToDisplay(c.ues, c.mode), c.shown) << c.ues << " " << c.mode;
    // A 64-bit UES rewritten in decimal keeps its leading digits as zeros.
    std::string ues;
    // 47 is 2F in hexadecimal. The previous text has sixteen digits, so the new one is filled up
    // with zeros to that length, and none of the old digits remain.
    EXPECT_EQ(CUESEditorDlg::FromDisplay("47", 3, 10, "0123456789ABCDEF", ues), "");
    EXPECT_EQ(ues, "000000000000002F");
    EXPECT_EQ(CUESEditorDlg::FieldLabel(2), "UES Field in ASCII Format");
}

TEST_F(UesEditor, RefusalsLeaveTheEditorAsItWas)
{
    editor.OnInitDialog();
    EXPECT_EQ(editor.m_nDisplayMode, 1);
    EXPECT_FALSE(editor.OnBrowse(db.shell.folder.File("gone.jed")));
    EXPECT_EQ(Box(), "JEDEC file cannot be found.\r\n");
    // The extension is recognised in capitals too: the message is the one for ISC files.
    EXPECT_FALSE(editor.OnBrowse(db.shell.folder.File("gone.ISC")));
    EXPECT_EQ(Box(), "ISC data file cannot be found.\r\n");
    EXPECT_FALSE(editor.OnBrowse(db.shell.folder.Path()));
    EXPECT_EQ(Box(), "File name given is a directory.\r\n");
    const std::string noQf = db.shell.folder.File("noqf.jed");
    // The literal is split because a hexadecimal escape takes in as many digits as follow it;
    // joined, the zeros would become part of the \x03 character.
    shelltest::WriteText(noQf, "\x02no fuses*\n\x03" "0000");
    EXPECT_FALSE(editor.OnBrowse(noQf));
    // The refused file's name must not stay in the form, or a later Read would use it.
    EXPECT_EQ(editor.m_strDataFile, "");
    // A fuse count no device has lists nothing and Read finds no device.
    ASSERT_TRUE(editor.OnBrowse(WriteJedec(db.shell.folder.File("odd.jed"), 77, Even)));
    EXPECT_EQ(Box(), "Invalid Data file or Device does not have USERCODE.\r\n");
    EXPECT_EQ(editor.OnRead(), -1);
    EXPECT_EQ(Box(), "Data file read error.\r\n");
    EXPECT_EQ(editor.OnWrite("00"), -1);
    EXPECT_EQ(Box(), "Invalid Device.\r\n");
    // A read-only file is not written.
    const std::string jed = WriteJedec(db.shell.folder.File("ro.jed"), 3404, Even);
    ASSERT_TRUE(editor.OnBrowse(jed));
    ASSERT_EQ(editor.OnRead(), 0);
    ::chmod(jed.c_str(), 0444);
    // A user with full rights, such as root, can write the file in spite of its mode. The check is
    // therefore made only where the system really denies writing.
    if (::access(jed.c_str(), W_OK) != 0) {
        EXPECT_EQ(editor.OnWrite("12345678"), -1);
        EXPECT_EQ(Box(), "File is read only.\r\n");
    }
}

TEST_F(UesEditor, ADualDeviceIsListedForEachInterface)
{
    const std::string jed = WriteJedec(db.shell.folder.File("qs.jed"), 5892, Even);
    editor.OnInitDialog();
    ASSERT_TRUE(editor.OnBrowse(jed));
    // Stops the test before the two entries are indexed below.
    ASSERT_GE(editor.m_devices.size(), 2u);
    EXPECT_EQ(editor.m_devices[0], "QS-22<ZEV>");
    EXPECT_EQ(editor.m_devices[1], "QS-22<JTAG>");
    // Read takes the device and its interface from the text of the list, so choosing an entry
    // means setting that text.
    editor.m_strDevice = editor.m_devices[0];
    ASSERT_EQ(editor.OnRead(), 0) << Box();
    EXPECT_EQ(editor.m_nUESBits, 16);
    // The same file gives 16 bits through this interface, shown as 4 hexadecimal digits.
    EXPECT_EQ(editor.m_strCounter, "16/4");
    editor.m_strDevice = editor.m_devices[1];
    // The result is left unused, as the test is about the length set for the second interface,
    // which must replace the 16 of the first.
    editor.OnRead();
    EXPECT_EQ(editor.m_nUESBits, 0) << "the JTAG interface's USERCODE length";
}

} // namespace
