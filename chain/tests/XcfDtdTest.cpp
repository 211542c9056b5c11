#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <memory>
#include <string>

#include "XcfTestSupport.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"

using namespace xcftest;

namespace {

struct DtdDeleter {
    void operator()(xmlDtd* d) const { xmlFreeDtd(d); }
};
struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// True when the text is valid against the suite's chain-file DTD.
::testing::AssertionResult ValidAgainstDtd(const std::string& text)
{
    const std::string dtdPath = std::string(TARKON_SOURCE_DIR) + "/data/QorXCF.dtd";
    std::unique_ptr<xmlDtd, DtdDeleter> dtd(xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(dtdPath.c_str())));
    if (!dtd)
        return ::testing::AssertionFailure() << "the DTD does not parse";
    std::unique_ptr<xmlDoc, DocDeleter> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), "chain.xcf", "ISO-8859-1", XML_PARSE_NONET | XML_PARSE_NOERROR));
    if (!doc)
        return ::testing::AssertionFailure() << "the document does not parse";
    std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> ctxt(xmlNewValidCtxt(), xmlFreeValidCtxt);
    // The verdict is enough; no report on stderr.
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
    const int valid = xmlValidateDtd(ctxt.get(), doc.get(), dtd.get());
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (valid != 1)
        return ::testing::AssertionFailure() << "not valid against QorXCF.dtd";
    return ::testing::AssertionSuccess();
}

TEST(XcfDtd, TheFixtureAndWrittenFilesAreValid)
{
    EXPECT_TRUE(ValidAgainstDtd(Slurp(DataFile("full.xcf"))));
    EXPECT_TRUE(ValidAgainstDtd(Slurp(DataFile("bypass_chain.xcf"))));

    XcfProject project;
    XcfChainDev* d = project.NewChain()->NewDevice();
    d->GetDeviceOption()->NewSecurityOption()->SetSecurityKey("AB");
    d->NewFPGALoader()->NewFLASHDevice();
    TempDir dir;
    ASSERT_EQ(WriteChainFile(&project, (dir / "w.xcf").string()), 0);
    EXPECT_TRUE(ValidAgainstDtd(Slurp(dir / "w.xcf")));
}

// A flag attribute holds TRUE or FALSE; the chain file names the line.
TEST(XcfDtd, AFileThatBreaksTheDtdFailsWithTheLine)
{
    const ReadResult r = ReadChainFile(DataFile("breaks_dtd.xcf"));
    EXPECT_EQ(r.rc, XmlWalker::kErrInvalid);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors.front().find("line 8: "), std::string::npos) << r.errors.front();
    EXPECT_NE(r.errors.front().find("QorXCF.dtd"), std::string::npos) << r.errors.front();
}

// The suite's own DTD is the one checked against: a DTD the file names, even
// one that lies beside it and would accept it, is never read.
TEST(XcfDtd, TheDtdTheFileNamesIsNeverRead)
{
    TempDir dir;
    Spit(dir / "QorXCF.dtd", "<!ELEMENT qorXCF ANY>\n<!ATTLIST ConditionalErase value CDATA #IMPLIED>\n");
    const std::string body = "<qorXCF version=\"1\"><Chain><Device><ConditionalErase value=\"yes\"/></Device></Chain></qorXCF>\n";
    for (const std::string& doctype : {std::string("<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\">"),
                                       "<!DOCTYPE qorXCF SYSTEM \"" + (dir / "QorXCF.dtd").string() + "\">",
                                       std::string("<!DOCTYPE qorXCF SYSTEM \"http://127.0.0.1:9/QorXCF.dtd\">")}) {
        Spit(dir / "a.xcf", "<?xml version='1.0'?>\n" + doctype + "\n" + body);
        EXPECT_EQ(ReadChainFile((dir / "a.xcf").string()).rc, XmlWalker::kErrInvalid) << doctype;
    }
}

// Placement is the reader's to judge: a known element in the wrong place
// reaches it and fails with its own code.
TEST(XcfDtd, PlacementIsLeftToTheReader)
{
    TempDir dir;
    Spit(dir / "a.xcf", "<?xml version='1.0'?>\n<qorXCF><Chain><Program>x</Program></Chain></qorXCF>\n");
    EXPECT_EQ(ReadChainFile((dir / "a.xcf").string()).rc, XcfCodec::kErrMisplaced);
}

} // namespace
