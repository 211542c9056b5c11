// The TAG memory editor without its window: what each kind of file gives
// the editor, the size rule, the TAG start of the Juvo2-type parts, and
// writing JEDEC files and hex text.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dataconv/tests/TestSupport.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"
#include "programs/tarkon/dialogs/registers/TagMemoryModel.h"
#include "programs/tarkon/dialogs/registers/tests/EditorTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace dialogstest;
using Bytes = std::vector<std::uint8_t>;

// The path is joined from adjacent literals, so the macro must expand to a quoted string. The
// tests that write do so to copies of this file.
const std::string kU3Jedec = TARKON_SOURCE_DIR "/examples/u3.jed";

class TagMemory : public ::testing::Test {
protected:
    TagMemory() : model(s.shell.context, editor) {}
    // Opens on a device with a data file (programming mode: read at once).
    void Open(const std::string& device, const std::string& file, int mode = 2)
    {
        // With a device and a file both given, OnInitDialog reads the file at once, so the fields
        // have to be set before it.
        model.m_strDeviceName = device;
        model.m_strDataFile = file;
        model.m_nMode = mode;
        model.OnInitDialog();
    }
    std::string Raw(const char* name, const Bytes& bytes)
    {
        const std::string path = s.File(name);
        // The bytes travel in a string built from a range, so zero bytes do not end it early.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(dialogs::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
        return path;
    }
    std::string Copy(const std::string& from, const char* name)
    {
        const std::string path = s.File(name);
        // The copy throws if the target exists, so a test can use a name once only.
        fs::copy_file(from, path);
        return path;
    }

    // The model is built from the shell's context and the editor, so both must be declared before
    // it.
    EditorShell s;
    widgets::HexEditModel editor;
    dialogs::CTagMemoryModel model;
};

TEST_F(TagMemory, AShortFileIsPaddedAndALongOneTruncatedAfterTheQuestion)
{
    // SF-256's TAG memory is 64 bits: 8 bytes, padded with 0xFF.
    Open("sf256", Raw("short.bit", {1, 2, 3}));
    EXPECT_EQ(editor.Data(), (Bytes{1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(model.m_strCurrentFile, s.File("short.bit"));
    s.Answer({0});
    // Twelve bytes against a memory of eight bring up the question. The same file is imported
    // twice, first with No and then with Yes, so only the reply makes the difference.
    model.OnImport(Raw("long.bit", Bytes(12, 0x11)));
    EXPECT_EQ(s.Questions().back(), "WARNING: The data file has more data than the device's TAG memory size.\r\nThe "
                                    "data will be truncated, continue?\r\n");
    EXPECT_EQ(editor.Data()[0], 1) << "No keeps the editor as it was";
    s.Answer({1});
    model.OnImport(s.File("long.bit"));
    EXPECT_EQ(editor.Data(), Bytes(8, 0x11));
    EXPECT_EQ(model.m_strDataFile, s.File("short.bit")) << "an import leaves the data file";
}

TEST_F(TagMemory, EachKindOfFileGivesItsBytes)
{
    Open("SF-256", Raw("empty.bit", {}));
    shelltest::WriteText(s.File("t.txt"), "0A 1b\r\nC");
    model.OnImport(s.File("t.txt"));
    // Spaces and line ends are skipped and small letters are accepted. The single C makes no byte,
    // so the third byte is already padding.
    EXPECT_EQ(Bytes(editor.Data().begin(), editor.Data().begin() + 3), (Bytes{0x0A, 0x1B, 0xFF}));
    // Intel hex: the converter's bytes, each bit-reversed.
    shelltest::WriteText(s.File("t.hex"), ":0200000001807D\r\n:00000001FF\r\n");
    model.OnImport(s.File("t.hex"));
    // The record carries 01 80. Reversing the bits of each byte turns 01 into 80 and 80 into 01;
    // the third byte is padding again.
    EXPECT_EQ(Bytes(editor.Data().begin(), editor.Data().begin() + 3), (Bytes{0x80, 0x01, 0xFF}));
    model.OnImport(s.File("t.dat"));
    EXPECT_EQ(s.LastBox(), "\r\nFile " + s.File("t.dat") + " is not supported.\r\n");
    // A JEDEC file without the TAG field: the family's padding.
    model.OnImport(Copy(kU3Jedec, "u3.jed"));
    EXPECT_EQ(editor.Data(), Bytes(8, 0xFF));
}

TEST_F(TagMemory, WritingMoreThanTheMemoryAsksAndWritesItsSize)
{
    Open("SF-256", Raw("data.bit", {}));
    const Bytes twenty(20, 0x42);
    // The editor itself accepts more than the memory holds; the size is checked when the data is
    // written.
    editor.SetData(twenty.data(), 20, 0);
    s.Answer({1});
    model.OnSaveAs(s.File("out.TXT"));
    ASSERT_FALSE(s.Questions().empty());
    EXPECT_EQ(s.Questions().front(), "WARNING: The editor has more data than the device's TAG memory size of 8 "
                                     "bytes.\r\nThe data will be truncated, continue?\r\n");
    // The 8 bytes that fit become 16 digits without separators, and the extension is accepted in
    // capitals.
    EXPECT_EQ(shelltest::ReadText(s.File("out.TXT")), "4242424242424242");
    model.OnSaveAs(s.File("out.dat"));
    EXPECT_EQ(s.LastBox(), s.File("out.dat") + "\r\nData file is invalid.\r\n");
}

TEST_F(TagMemory, ProgrammingBuildsTheFieldAndNoKeepsTheDialogOpen)
{
    Open("sf256", Raw("data.bit", {0x01, 0x80}));
    s.Answer({0});
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(s.Questions().back(), "Overwrite the TAG Memory?\r\n");
    // A No must not leave a field behind, since the caller takes the fuse data from this member
    // after a Yes.
    EXPECT_FALSE(model.m_pFuseData);
    s.Answer({1});
    ASSERT_TRUE(model.OnOK());
    ASSERT_TRUE(model.m_pFuseData);
    SVFDataField* field = model.m_pFuseData->GetDataField("ArchArray_TDI");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(model.m_pFuseData->GetDataFieldCount(), 1);
    // The editor's bytes back as the editor reads the field.
    EXPECT_EQ(dialogs::TagFieldBytes(*field), (Bytes{0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(TagMemory, AJedecWriteNeedsARead)
{
    const std::string jed = Copy(kU3Jedec, "u3.jed");
    model.OnInitDialog();
    // Browsing finds the device from the file but does not read its fuses, and this difference is
    // what the test is about.
    model.OnBrowse(jed);
    ASSERT_EQ(model.device.text, "SF-256") << s.LastBox();
    const Bytes typed = {1, 2, 3, 4, 5, 6, 7, 8};
    editor.SetData(typed.data(), 8, 0);
    // The test sets the size itself: 64 bits are the 8 typed bytes.
    model.m_nTagSize = 64;
    const std::string before = shelltest::ReadText(jed);
    s.Answer({1});
    model.OnOK();
    EXPECT_EQ(s.LastBox(), "Please read the data file before writing it.\r\n");
    EXPECT_EQ(shelltest::ReadText(jed), before);

    // Read, edit, write: the file carries the field, passes the JESD3
    // checks and reads back what was written.
    model.OnRead();
    // Reading has replaced the editor's contents with those of the file, so the bytes are typed in
    // again before the write.
    editor.SetData(typed.data(), 8, 0);
    s.Answer({1});
    model.OnOK();
    ASSERT_EQ(s.LastBox(), "Write to file successful.\r\n");
    EXPECT_EQ(jedtest::CheckJesd3(jedtest::ReadFile(jed)).error, "");
    // A separate editor makes sure that the bytes compared come from the file and not from the
    // first editor.
    widgets::HexEditModel other;
    dialogs::CTagMemoryModel again(s.shell.context, other);
    again.m_strDeviceName = "SF-256";
    again.m_strDataFile = jed;
    again.OnInitDialog();
    EXPECT_EQ(other.Data(), typed);
}

TEST_F(TagMemory, AnotherBrowsedFileIsNotWrittenWithTheFusesOfTheLastRead)
{
    // Both files have the same contents, so the refusal below depends on which file was read and
    // not on what it holds. Otherwise the fuses of the first would end up in the second.
    const std::string first = Copy(kU3Jedec, "first.jed");
    const std::string second = Copy(kU3Jedec, "second.jed");
    model.OnInitDialog();
    model.OnBrowse(first);
    model.OnRead();
    ASSERT_EQ(editor.GetDataLength(), 8) << s.LastBox();
    model.OnBrowse(second);
    ASSERT_EQ(model.m_strDataFile, second);
    const std::string before = shelltest::ReadText(second);
    s.Answer({1});
    model.OnOK();
    EXPECT_EQ(s.LastBox(), "Please read the data file before writing it.\r\n");
    EXPECT_EQ(shelltest::ReadText(second), before);
    // Its own Read makes it writable.
    model.OnRead();
    s.Answer({1});
    model.OnOK();
    EXPECT_EQ(s.LastBox(), "Write to file successful.\r\n");
}

TEST_F(TagMemory, AnEncipheredFilesFuseCountLastsOnlyUntilTheNextFileAndTheClose)
{
    // It names SF-256 (256 fuses) and gives 1024 fuses: SF-256 is taken
    // with that count while the file is the editor's.
    const std::string enciphered = s.File("enciphered.jed");
    std::string text = shelltest::ReadText(kU3Jedec);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"DEVICE NAME: SF-256", "DEVICE NAME: sf256\nENCRYPTED JEDEC"},
                                   {"QF256*", "QF1024*"}}) {
        // The search text must be present, because replacing at npos would throw instead of giving
        // a readable failure.
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
    }
    shelltest::WriteText(enciphered, text);
    // This is the shared record of the device list, so a fuse count left at 1024 would be seen by
    // everything else that uses SF-256.
    DeviceInfo* sf256 = s.shell.context.g_pDeviceList->GetDeviceWithName("SF-256");
    ASSERT_NE(sf256, nullptr);
    model.OnInitDialog();
    model.OnBrowse(enciphered);
    ASSERT_EQ(sf256->GetFuseNumber(), 1024u) << s.LastBox();
    const std::string jed = Copy(kU3Jedec, "u3.jed");
    model.OnBrowse(jed);
    EXPECT_EQ(sf256->GetFuseNumber(), 256u);
    EXPECT_EQ(model.device.text, "SF-256") << s.LastBox();
    model.OnBrowse(enciphered);
    ASSERT_EQ(model.device.items, (std::vector<std::string>{"SF-256", "SE-1K", "D2-1K"}));
    // SE-1K is selected before the close, so restoring the count of the selected device would miss
    // the one that was changed.
    model.device.Select(1);
    model.OnDestroy();
    EXPECT_EQ(sf256->GetFuseNumber(), 256u) << "closed with another device selected";
}

TEST_F(TagMemory, TheTagStartOfAJuvo2Part)
{
    const std::string jed = Copy(DataFile("j2sim.jed"), "j2sim.jed");
    Open("J2-SIM", jed, 0);
    // 256 bits of user flash from fuse 512: the TAG data note at 640.
    ASSERT_EQ(editor.GetDataLength(), 32) << s.LastBox();
    EXPECT_TRUE(model.startShown);
    // The start is a byte offset into the memory: (640 - 512) / 8 = 16, shown as the hexadecimal
    // text 00000010.
    EXPECT_EQ(model.m_nTagStart, 16);
    EXPECT_EQ(model.startText, "00000010");
    EXPECT_EQ(editor.MarkPosition(), 16);

    // The text must have eight digits: "10" names the same address as "00000010" but is refused.
    model.OnApply("10");
    EXPECT_EQ(s.LastBox(), "10 is not a valid TAG Memory starting address.\r\n");
    model.OnApply("00000000");
    EXPECT_EQ(model.m_nTagStart, 0);
    model.OnApply("00000010");
    EXPECT_EQ(model.m_nTagStart, 16);

    // An end of the configuration inside the memory refuses a start below it.
    model.m_nEndConfig = 0x18;
    // With the configuration ending at 0x18, address 0 lies below it. A refused start leaves the
    // one in use unchanged.
    model.OnApply("00000000");
    EXPECT_EQ(s.LastBox(), "00000000 is not a valid TAG Memory starting address.\r\n");
    EXPECT_EQ(model.m_nTagStart, 16);

    // An import over a TAG start fills the memory from there on.
    model.m_nEndConfig = 0;
    const Bytes before = editor.Data();
    // The memory has 32 bytes and the start is 16, so the 16 bytes of the file just fill the rest,
    // and the bytes below the start must survive.
    model.OnImport(Raw("more.bit", Bytes(16, 0xAA)));
    EXPECT_EQ(Bytes(editor.Data().begin(), editor.Data().begin() + 16), Bytes(before.begin(), before.begin() + 16));
    EXPECT_EQ(Bytes(editor.Data().begin() + 16, editor.Data().end()), Bytes(16, 0xAA));
}

TEST_F(TagMemory, AJuvo2WriteKeepsItsNotesAndReadsBack)
{
    const std::string jed = Copy(DataFile("j2sim.jed"), "j2sim.jed");
    Open("J2-SIM", jed, 0);
    Bytes bytes = editor.Data();
    // Byte 20 lies past the TAG start at 16, so the edit falls in the TAG data and not in the
    // bytes before it.
    bytes[20] = 0x5C;
    editor.SetData(bytes.data(), static_cast<int>(bytes.size()), 0);
    const std::string out = s.File("out.jed");
    model.OnSaveAs(out);
    ASSERT_EQ(s.LastBox(), "Write to file successful.\r\n");
    const std::string text = jedtest::ReadFile(out);
    EXPECT_EQ(jedtest::CheckJesd3(text).error, "");
    EXPECT_NE(text.find("NOTE TAG DATA"), std::string::npos);
    widgets::HexEditModel other;
    dialogs::CTagMemoryModel again(s.shell.context, other);
    again.m_strDeviceName = "J2-SIM";
    again.m_strDataFile = out;
    again.OnInitDialog();
    // The comparison covers the full 32 bytes, so it also catches a write that damages the bytes
    // below the TAG start.
    EXPECT_EQ(other.Data(), bytes);
}

} // namespace
