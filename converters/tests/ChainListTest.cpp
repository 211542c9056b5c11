/*
 * Checks how the text of a chain list becomes a ChainPlan, along with the part table that the list
 * refers to and the messages for the result codes. The list tests hand a literal text to ReadList,
 * which stores it in a temporary file, lets ReadChainList parse it and returns the result code
 * beside the plan. Tests that index device records assert the result first, because a refused list
 * need not have any. The table tests pin row numbers, names and lookups to one another, so a
 * reordered part table shows up here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "converters/qord2i/ChainList.h"
#include "converters/qord2i/DeviceTable.h"
#include "converters/qord2i/qorD2i.h"
#include "converters/tests/QorTestSupport.h"

namespace {

using qord2i::ChainPlan;

struct ListRead {
    int result = 1;
    ChainPlan plan;
};

ListRead ReadList(const std::string& text)
{
    qortest::TempDir dir;
    const std::string path = dir.File("STREAM.qor");
    qortest::WriteText(path, text);
    ListRead r;
    r.result = qord2i::ReadChainList(path, r.plan);
    return r;
}

TEST(PartTable, NamesAreUniqueShortAndCarryTheirFamilyPrefix)
{
    std::set<std::string> codes;
    for (int i = 0; i < qord2i::kPartRowCount; ++i) {
        const std::string name = qord2i::PartTableRow(i).name;
        EXPECT_LE(name.size(), 13u) << name;
        std::string code;
        // A name that starts with none of these prefixes, or has nothing after one, leaves code
        // empty and stops the test. Halvek22V10 gives 22V10, the form in which a chain list names
        // the part.
        for (const char* prefix : {"Tevlo", "Halvek", "qor"}) {
            if (name.rfind(prefix, 0) == 0)
                code = name.substr(std::string(prefix).size());
        }
        ASSERT_FALSE(code.empty()) << name;
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
        // first.
        for (char& c : code)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A list gives the code without the family, so two names that differ only in family or
        // case would compete for one lookup.
        EXPECT_TRUE(codes.insert(code).second) << "part code listed twice: " << code;
        EXPECT_EQ(qord2i::FindPartRow(code, "PV"), i) << name;
    }
    EXPECT_STREQ(qord2i::PartTableRow(25).name, "Halvek22V10");
    EXPECT_EQ(qord2i::FindPartRow("3256A", "PV"), 11);
}

TEST(PartTable, ReadmeListsEveryPartName)
{
    const std::vector<uint8_t> bytes = qortest::ReadBytes(std::string(TARKON_SOURCE_DIR) + "/converters/README.md");
    const std::string readme(bytes.begin(), bytes.end());
    // The backticks on both sides force a whole-name match; without them a name that is the start
    // of a longer one would count as listed.
    for (int i = 0; i < qord2i::kPartRowCount; ++i)
        EXPECT_NE(readme.find(std::string("`") + qord2i::PartTableRow(i).name + "`"), std::string::npos)
            << qord2i::PartTableRow(i).name;
}

struct ResultCase {
    const char* name;
    const char* list;
    int result;
};

// Each row pairs a one-line fault with the code it must give. Both over-long fields are refused
// like unknown ones: 1016XXXXXXXXXX has 14 characters and fails as a part, PVSPVS as an operation.
// A file name is required for PV and V, where trailing blanks do not count as one, but not for E.
const ResultCase kResults[] = {
    {"CommentsOnly", "// a chain\n//1016 PV a.jed\n\n", qord2i::kImproperOperation},
    {"UnknownPart", "9999  PV    a.jed\n", qord2i::kDeviceIdFailed},
    {"PartCodeTooLong", "1016XXXXXXXXXX  PV    a.jed\n", qord2i::kDeviceIdFailed},
    {"OperationTooLong", "1016  PVSPVS    a.jed\n", qord2i::kImproperOperation},
    {"ChecksumOperation", "1016  CHK    a.jed\n", qord2i::kImproperOperation},
    {"ReadSecurityOperation", "1016  RS    a.jed\n", qord2i::kImproperOperation},
    {"UnknownOperation", "1016  X    a.jed\n", qord2i::kImproperOperation},
    {"MissingOperation", "1016\n", qord2i::kImproperOperation},
    {"ProgramWithoutFile", "1016  PV\n", qord2i::kWrongFileType},
    {"VerifyWithoutFile", "22V10  V   \n", qord2i::kWrongFileType},
    {"EraseWithoutFile", "1016  E\n", qord2i::kPass},
    // The parts that take no J operation are not matched by one.
    {"JOperationOnExcludedPart", "6512  JPV  a.jed\n", qord2i::kDeviceIdFailed},
    {"JOperationOnOtherPart", "1016  JPV  a.jed\n", qord2i::kImproperOperation},
};

class ChainListResult : public testing::TestWithParam<ResultCase> {};

TEST_P(ChainListResult, RefusesWhatItCannotPack)
{
    EXPECT_EQ(ReadList(GetParam().list).result, GetParam().result);
}

// The name field becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Lists, ChainListResult, testing::ValuesIn(kResults),
                         [](const testing::TestParamInfo<ResultCase>& i) { return std::string(i.param.name); });

TEST(ChainList, MissingListIsNotFound)
{
    ChainPlan plan;
    EXPECT_EQ(qord2i::ReadChainList("/nonexistent/STREAM.qor", plan), qord2i::kFileNotFound);
}

TEST(ChainList, SixtyFourDevicesAndNoMore)
{
    std::string list;
    for (int i = 0; i < 64; ++i)
        list += "N16  NOP    \n";
    EXPECT_EQ(ReadList(list).result, qord2i::kPass);
    EXPECT_EQ(ReadList(list).plan.devices.size(), 64u);
    EXPECT_EQ(ReadList(list + "N16  NOP    \n").result, qord2i::kOutOfMemory);
}

// Expected outcome of one operation word; -1 stands for a flag that the operation leaves unset.
struct OperationCase {
    const char* op;
    int opClass;
    int erase;
    int secure;
    bool access;
};

TEST(ChainList, OperationsMatchByPrefixIgnoringCase)
{
    // pvx and Verif pass as PV and V, so extra letters do not hurt, but the S of PVS sets
    // secureFlag. E and NOP share class 7 and are told apart by eraseFlag, 6 against -1.
    const OperationCase cases[] = {
        {"PVS", 1, -1, 1, true}, {"pvx", 1, -1, -1, true}, {"Verif", 3, -1, -1, true},
        {"E", 7, 6, -1, false},  {"erase", 7, 6, -1, true}, {"NOP", 7, -1, -1, false},
    };
    for (const OperationCase& c : cases) {
        const ListRead r = ReadList(std::string("1016  ") + c.op + "    a.jed\n");
        ASSERT_EQ(r.result, 0) << c.op;
        const qord2i::DeviceRecord& d = r.plan.devices[0];
        EXPECT_EQ(d.opClass, c.opClass) << c.op;
        EXPECT_EQ(d.eraseFlag, c.erase) << c.op;
        EXPECT_EQ(d.secureFlag, c.secure) << c.op;
        EXPECT_EQ(r.plan.access, c.access) << c.op;
    }
}

// One device that programs or erases lifts the whole run to the program class, whatever the others
// do. NOP never lowers a verify run, and only a list without other operations has no access.
TEST(ChainList, RunClassFollowsTheOperations)
{
    EXPECT_EQ(ReadList("1016 V a\n1016 NOP\n").plan.runClass, qord2i::kClassVerify);
    EXPECT_EQ(ReadList("1016 V a\n1016 E\n").plan.runClass, qord2i::kClassProgram);
    EXPECT_EQ(ReadList("1016 V a\n1016 PV a\n").plan.runClass, qord2i::kClassProgram);
    EXPECT_EQ(ReadList("1016 NOP\n").plan.runClass, qord2i::kClassNoAccess);
}

TEST(ChainList, FileNameIsThePrintableRestOfTheLine)
{
    // Blanks and tabs before the name are skipped and the carriage return is dropped, while the
    // two trailing spaces stay in the name. The second line shows that tabs separate fields too.
    const ListRead r = ReadList("2064V  PV    \t !x#$%&'(y).jed  \r\n1016\tV\tb.jed\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.plan.devices[0].fuseFile, "!x#$%&'(y).jed  ");
    EXPECT_EQ(r.plan.devices[1].fuseFile, "b.jed");
}

TEST(ChainList, PartsAreClassifiedByTheirRowWhateverTheSpelling)
{
    const ListRead r = ReadList("22v10 PV a\n22V10 PV a\n3256a PV a\n6512 NOP\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.plan.devices[0].tableRow, 25);
    EXPECT_EQ(r.plan.devices[2].tableRow, 11);
    ASSERT_TRUE(r.plan.late);
    // In the late-address layout the 22V10 keeps its own row steps.
    EXPECT_EQ(r.plan.devices[0].rowSteps, 46);
    EXPECT_EQ(r.plan.devices[1].rowSteps, 46);
    EXPECT_EQ(r.plan.devices[2].rowSteps, 2 * 180 + 2);
    // A device with NOP contributes no row steps, though it still has its place in the plan.
    EXPECT_EQ(r.plan.devices[3].rowSteps, 0);
}

struct RowCase {
    const char* list;
    bool late;
    bool wide;
    int tMax;
};

TEST(ChainList, RowStepsAndModes)
{
    // tMax is the number of the last row step, counted from 0: N16 has steps 0 to 15, and 1016 has
    // rows 0 to 191 with the UES row at 192. In wide mode the 1016 doubles to 384. The last case
    // shows that a NOP device does not switch wide mode on.
    const RowCase cases[] = {
        {"1016 PV a\n", false, false, 192},
        {"N16 PV a\n", false, false, 15},
        {"22V10 PV a\n", false, false, 46},
        {"6512 PV a\n", true, true, 200},
        // The narrow part counts double and outgrows the wide one.
        {"2064V PV a\n1016 PV a\n", false, true, 384},
        {"5384 PV a\n22V10 PV a\n", false, true, 572},
        {"5384 NOP\n1016 PV a\n", false, false, 192},
    };
    for (const RowCase& c : cases) {
        const ListRead r = ReadList(c.list);
        ASSERT_EQ(r.result, 0) << c.list;
        EXPECT_EQ(r.plan.late, c.late) << c.list;
        EXPECT_EQ(r.plan.wideMode, c.wide) << c.list;
        EXPECT_EQ(r.plan.tMax, c.tMax) << c.list;
    }
}

TEST(ErrorHandler, GivesTheMessageOfEachCodeAndNothingElse)
{
    // The longest message checked here has 42 characters, so 43 leaves room for exactly that and
    // its terminator.
    char text[43];
    error_handler(-15, text);
    EXPECT_STREQ(text, "Chain and Configuration File Do Not Match.");
    error_handler(0, text);
    EXPECT_STREQ(text, "PASS");
    error_handler(-19, text);
    EXPECT_STREQ(text, "The File Contains Invalid UES Characters.");
    for (int code : {-20, 1, -1000, -1}) {
        // The preset character proves that the handler writes an empty string for an unknown code
        // and does not just leave the buffer alone.
        text[0] = 'x';
        error_handler(code, text);
        EXPECT_STREQ(text, "") << code;
    }
}

} // namespace
