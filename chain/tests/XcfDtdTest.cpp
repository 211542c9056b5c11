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

TEST(XcfDtd, AnElementOutOfPlaceIsInvalid)
{
    EXPECT_FALSE(ValidAgainstDtd("<?xml version='1.0'?><!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\">"
                                 "<qorXCF><Chain><Program>x</Program></Chain></qorXCF>"));
}

} // namespace
