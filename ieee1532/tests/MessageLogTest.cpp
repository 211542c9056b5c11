// The unit's message log, its levels and the error classes.

#include <gtest/gtest.h>

#include <memory>

#include "ieee1532/BsErrors.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/tests/ScanUnitTestUtil.h"

namespace {

// Exercises the message log and the error classes: Begin opens a named context, Add files a
// message under a numeric code, Check throws when an error has been collected, and End closes the
// context. Some checks use a log of their own; others share BsMessageLog::Instance and read its
// lines back through bstest::LogLines after End. A context stays open until End, so a test must
// close what it opened, since Begin on an open log throws BsErrorNotSupported.
class MessageLog : public bstest::UnitTest {};

TEST_F(MessageLog, CodesDecideTheLevelWordAndTheFlags)
{
    struct Case {
        int code;
        const char* word;
        bool error, warning;
    };
    // Codes from 1 to 0x3FFF are errors and codes above 0x4000 are warnings; 0x4000 itself, zero
    // and negative codes are plain information. The rows sit on both sides of those limits.
    const Case cases[] = {
        {0x3FFF, "Error", true, false}, {0x4000, "Info", false, false}, {0x4001, "Warning", false, true},
        {0, "Info", false, false},      {-3, "Info", false, false},     {1, "Error", true, false},
    };
    for (const Case& c : cases) {
        BsMessageLog log;
        log.Begin("ctx");
        log.Add(c.code, "text");
        EXPECT_EQ(log.Messages().messages[0].Format(), std::string(c.word) + ": ctx: text") << c.code;
        EXPECT_EQ(log.ErrorSeen(), c.error) << c.code;
        EXPECT_EQ(log.WarningSeen(), c.warning) << c.code;
    }
}

TEST_F(MessageLog, TextsCarryTheContextNameAndTheLine)
{
    BsMessageLog& log = BsMessageLog::Instance();
    log.Begin("file.bsd");
    log.Add(0x1004, "syntax error", 12);
    // An empty name drops the context prefix from later messages while the context itself stays
    // open.
    log.SetName("");
    log.Add(0, "plain");
    log.End();
    EXPECT_EQ(bstest::LogLines(),
              (std::vector<std::string>{"Error: file.bsd: at or near line 12: syntax error", "Info: plain"}));
}

TEST_F(MessageLog, ContextsDoNotNestAndAreNeeded)
{
    BsMessageLog& log = BsMessageLog::Instance();
    EXPECT_THROW(log.Add(0, "x"), BsErrorNoContext);
    log.Begin("a");
    // The refused Begin leaves context a in force, which is why the next message still reads
    // "Info: a: kept".
    EXPECT_THROW(log.Begin("b"), BsErrorNotSupported);
    log.Add(0, "kept");
    log.End();
    EXPECT_THROW(log.Add(0, "x"), BsErrorNoContext);
    EXPECT_THROW(log.End(), BsErrorNoContext);
    EXPECT_EQ(bstest::LogLines(), std::vector<std::string>{"Info: a: kept"});
}

TEST_F(MessageLog, CheckThrowsTheCollectedMessagesOnlyForErrors)
{
    BsMessageLog& log = BsMessageLog::Instance();
    log.Begin("c");
    log.Add(0, "info");
    log.Add(0x4005, "warning");
    // Information and a warning do not make Check throw, and both messages stay in the log.
    log.Check();
    log.Check();
    EXPECT_EQ(log.Count(), 2);
    log.Add(0x1003, "error");
    try {
        log.Check();
        FAIL() << "no error list";
    } catch (const BsErrorList& list) {
        EXPECT_STREQ(list.what(), "COMPILING ERROR");
        ASSERT_EQ(list.Count(), 3);
        EXPECT_TRUE(list.Messages().errorSeen);
        EXPECT_TRUE(list.Messages().warningSeen);
        EXPECT_EQ(list.Messages().messages[2].Format(), "Error: c: error");
    }
    // Throwing moves the log to empty and clears the name, but the context is still open and needs
    // its End.
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(log.Name(), "");
    EXPECT_EQ(log.Depth(), 1u); // the component that opened it closes it
    log.Check();
    log.End();
}

TEST_F(MessageLog, ErrorClassesCarryTheirTextsAndListsCopyWhole)
{
    EXPECT_STREQ(BsErrorNotFound().what(), "NOT FOUND");
    EXPECT_STREQ(BsErrorNotAnyMore().what(), "NO MORE DATA");
    EXPECT_STREQ(BsErrorBadParameter().what(), "BAD PARAMETER");
    EXPECT_STREQ(BsErrorNoContext().what(), "NO CONTEXT");
    EXPECT_STREQ(BsErrorTypeMismatch().what(), "TYPE MISMATCH");
    EXPECT_STREQ(BsErrorFileAccess().what(), "FILE NOT ACCESSIBLE");
    EXPECT_STREQ(BsErrorNotSupported().what(), "FUNCTION NOT SUPPORTED");
    EXPECT_STREQ(BsErrorInternal("Invalid priority").what(), "Invalid priority");
    BsMessageCollection c;
    c.messages.push_back({1, "one", 0});
    auto first = std::make_unique<BsErrorList>(c);
    // The source is destroyed before the copy is read, so the copy must hold its own messages.
    const BsErrorList copy(*first);
    first.reset();
    EXPECT_EQ(copy.Messages().messages[0].text, "one");
    try {
        // Handlers are tried in order, so the first one would catch the list if it derived from
        // BsErrorNotFound.
        throw BsErrorList(c);
    } catch (const BsErrorNotFound&) {
        FAIL() << "an error list is no NOT FOUND";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "COMPILING ERROR");
    }
}

TEST_F(MessageLog, ProductAndDurations)
{
    EXPECT_STREQ(BsProductName(), "Ostravel");
    EXPECT_STREQ(BsProductVersion(), "1.01");
    // The results have three significant digits and no padding: 12.345 gives 12.3, while 1.5 stays
    // 1.5.
    EXPECT_EQ(BsSeconds(0.0473), "0.0473");
    EXPECT_EQ(BsSeconds(12.345), "12.3");
    EXPECT_EQ(BsSeconds(1.5), "1.5");
}

} // namespace
