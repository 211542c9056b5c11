// The ini file store: reading merges, names compare exactly, writing
// replaces the whole file or keeps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "platform/system/IniFile.h"

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

struct Folder {
    bkit::PrivateTempDir dir{"inifile"};
    std::string Path() const { return dir.Path(); }
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
};



// Returns a loaded store. It uses EXPECT because ASSERT needs a function returning void, so after
// a failed read the caller goes on with what was loaded.
CIniFile Read(const std::string& path)
{
    CIniFile ini;
    ini.SetPath(path);
    EXPECT_TRUE(ini.ReadFile());
    return ini;
}

TEST(IniFile, ReadsKeysValuesAndTheKeyWithoutName)
{
    Folder dir;
    const std::string path = dir.File("Tarkon.ini");
    WriteText(path, "top=1\r\n"
                    "[Directory]\r\n"
                    "Working Directory=/w\r\n"
                    "\r\n"
                    "[[Doubled]]\n"
                    "a=b=c\n"
                    "[Directory] \n" // a trailing blank: no key line but a value of the empty name
                    "[directory]\n"
                    "Working Directory=/lower\n"
                    "[Directory]\n"
                    "Working Directory=/later\n"
                    " Free Disk Space=9 KB\n");
    CIniFile ini = Read(path);
    EXPECT_EQ(ini.GetValue("", "top"), "1");
    EXPECT_EQ(ini.GetValue("Directory", "Working Directory"), "/later"); // the same key twice is one key
    EXPECT_EQ(ini.GetValue("directory", "Working Directory"), "/lower");  // case counts
    // The line is split at its first "=", and the doubled brackets around the key are both
    // stripped.
    EXPECT_EQ(ini.GetValue("Doubled", "a"), "b=c");
    // Blanks around a name belong to it, so the lookup without the leading blank finds nothing.
    EXPECT_EQ(ini.GetValue("Directory", " Free Disk Space"), "9 KB");
    EXPECT_EQ(ini.GetValue("Directory", "Free Disk Space"), "");
    // The line with the trailing blank came while Doubled was the current key, so its text, less
    // the first "[", went there.
    EXPECT_EQ(ini.GetValue("Doubled", ""), "Directory] ");
    // The empty key, Directory, Doubled and directory; the second [Directory] reopened the first.
    EXPECT_EQ(ini.KeyCount(), 4);
    EXPECT_EQ(ini.ValueCount("Doubled"), 2);

    // A missing key and a missing value both read as zero or empty, so the error text is what
    // tells them apart.
    EXPECT_EQ(ini.GetIntValue("Missing", "x"), 0);
    EXPECT_EQ(ini.GetLastError(), "Unable to locate specified key.");
    ini.GetValue("Directory", "x");
    EXPECT_EQ(ini.GetLastError(), "Unable to locate specified value.");
}

TEST(IniFile, TheEmptyKeyRoundTripsUnderEmptyBrackets)
{
    Folder dir;
    const std::string path = dir.File("Tarkon.ini");
    WriteText(path, "top=1\n[S]\nk=v\n");
    CIniFile ini = Read(path);
    ASSERT_TRUE(ini.WriteFile());
    // Values above the first key line come out under "[]", which must read back as the empty key.
    // Each key's block ends with a blank line, and bare LF becomes CR LF.
    EXPECT_EQ(ReadText(path), "[]\r\ntop=1\r\n\r\n[S]\r\nk=v\r\n\r\n");
    CIniFile again = Read(path);
    EXPECT_EQ(again.GetValue("", "top"), "1");
}

TEST(IniFile, EveryLineThatIsNoKeyLineIsAValueAndSoWritesBack)
{
    // No comment lines; a line without "=" is the empty name's value, the
    // line less its first character; a line of any length is read.
    Folder dir;
    const std::string path = dir.File("Tarkon.ini");
    const std::string longValue(5000, 'x');
    WriteText(path, "[S]\n;x=1\n# another=2\nlong=" + longValue + "\n[A\nkey = value\n");
    CIniFile ini = Read(path);
    EXPECT_EQ(ini.GetValue("S", ";x"), "1");
    EXPECT_EQ(ini.GetValue("S", "# another"), "2");
    EXPECT_EQ(ini.GetValue("S", "long"), longValue);
    EXPECT_EQ(ini.GetValue("S", ""), "A");
    EXPECT_EQ(ini.GetValue("S", "key "), " value");
    EXPECT_EQ(ini.KeyCount(), 1);
    ASSERT_TRUE(ini.WriteFile());
    // The line "[A" comes back as "=A": the file's text changes, but the empty name still holds
    // "A".
    EXPECT_EQ(ReadText(path), "[S]\r\n;x=1\r\n# another=2\r\nlong=" + longValue + "\r\n=A\r\nkey = value\r\n\r\n");
}

TEST(IniFile, SetRemoveAndFind)
{
    CIniFile ini;
    // With the last argument false nothing is created: not a key here, nor a value in an existing
    // key further down.
    EXPECT_FALSE(ini.SetValue("A", "x", "1", false));
    EXPECT_EQ(ini.KeyCount(), 0);
    EXPECT_TRUE(ini.SetValue("A", "x", "1"));
    EXPECT_TRUE(ini.SetIntValue("A", "n", -42));
    EXPECT_TRUE(ini.SetFloatValue("B", "f", 2.5));
    EXPECT_FALSE(ini.SetValue("A", "y", "1", false));
    EXPECT_EQ(ini.GetIntValue("A", "n"), -42);
    // Six decimals in exponent form, so 2.5 survives exactly while a number with more digits would
    // come back rounded.
    EXPECT_EQ(ini.GetValue("B", "f"), "2.500000e+00");
    EXPECT_DOUBLE_EQ(ini.GetFloatValue("B", "f"), 2.5);
    EXPECT_EQ(ini.FindValue(ini.FindKey("A"), "n"), 1);
    // FindKey's result can be passed on unchecked, as an index of -1 is answered with -1.
    EXPECT_EQ(ini.FindValue(-1, "n"), -1);
    EXPECT_TRUE(ini.RemoveValue("A", "x"));
    EXPECT_FALSE(ini.RemoveValue("A", "x"));
    // Removing x moved n from 1 to 0, so an index must not be kept across a removal.
    EXPECT_EQ(ini.FindValue(ini.FindKey("A"), "n"), 0);
    EXPECT_TRUE(ini.RemoveKey("A"));
    EXPECT_FALSE(ini.RemoveKey("A"));
    // -1 stands for a key that is not there, as distinct from a key with no values.
    EXPECT_EQ(ini.ValueCount("A"), -1);
    EXPECT_EQ(ini.FindKey("B"), 0);
}

TEST(IniFile, AnEmptyImageWritesOnlyWhatWasSetSinceAndKeysWithoutValuesNot)
{
    Folder dir;
    const std::string path = dir.File("Tarkon.ini");
    CIniFile ini;
    ini.SetPath(path);
    EXPECT_FALSE(ini.ReadFile()); // no file: no error text either
    EXPECT_EQ(ini.GetLastError(), "");
    ini.SetValue("Log File Options", "Write", "TRUE");
    ini.SetValue("Empty", "gone", "");
    // The key Empty remains in memory without values, and WriteFile leaves it out.
    ini.RemoveValue("Empty", "gone");
    ASSERT_TRUE(ini.WriteFile());
    EXPECT_EQ(ReadText(path), "[Log File Options]\r\nWrite=TRUE\r\n\r\n");
}

TEST(IniFile, AFailedWriteKeepsTheFileAndTellsWhy)
{
    Folder dir;
    CIniFile ini;
    // The missing parent folders are not created, so the write has to fail.
    ini.SetPath(dir.File("no/such/folder/Tarkon.ini"));
    ini.SetValue("S", "k", "v");
    EXPECT_FALSE(ini.WriteFile());
    EXPECT_NE(ini.GetLastError().find("Unable to write ini file"), std::string::npos);

    ini.SetPath(dir.Path()); // a folder is no file
    // Unlike a file that does not exist, a path that exists but cannot be read as a file leaves an
    // error text.
    EXPECT_FALSE(ini.ReadFile());
    EXPECT_EQ(ini.GetLastError(), "Unable to open ini file.");
}

} // namespace
