// The algorithm files, templates, database record and DTD this suite ships
// for the simulated board's fuse-array device, and the coverage fixture.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <cstdarg>
#include <memory>
#include <nlohmann/json.hpp>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "AlgorithmTestUtil.h"
#include "algorithm/SvpComposer.h"
#include "algorithm/SvpReader.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"

using namespace algotest;

namespace {

const std::string kSimTemplate = kAlgorithmDir + "/SimFuse.tpl";
const std::string kSimAlgorithm = kAlgorithmDir + "/SimFuse_U3.svp";
const std::string kCoverageTemplate = kFixtures + "/Coverage.tpl";

std::unique_ptr<DeviceList> LoadSimDatabase()
{
    XdfCodec codec;
    const std::string file = kDataDir + "/DataBase/Tarkon_Sim.xdf";
    if (codec.InitXDFFile(file.c_str(), kDataDir.c_str(), "READ") < 0 || codec.Read() < 0)
        return nullptr;
    return std::make_unique<DeviceList>(codec.GetDeviceList());
}

// The chain of the default board around U3, the device nearest TDO: U1 and
// U2 in BYPASS behind it.
struct U3Chain {
    int tdr = 2, tir = 14;
    const char* tdrPattern = "00";
    const char* tirPattern = "11111111111111";
};

int ComposeForU3(DeviceInfo* device, const std::string& templ, const std::string& out)
{
    const U3Chain c;
    SvpReader writer;
    int rc = writer.InitSVPFile(device, out.c_str(), kDataDir.c_str(), "WRITE", 0, "", 0, "", c.tdr, c.tdrPattern,
                                c.tir, c.tirPattern, "JTAG", nullptr, "PRELOAD", nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr);
    if (rc >= 0)
        rc = writer.Write(templ.c_str());
    return rc;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

void CollectValidationError(void* context, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    static_cast<std::string*>(context)->append(buffer);
}

// Validates the file against the shipped DTD with libxml2 itself.
std::string DtdProblems(const std::string& file)
{
    std::string problems;
    const std::string dtdPath = kDataDir + "/SVF_Plus.dtd";
    xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(dtdPath.c_str()));
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING);
    if (dtd == nullptr || doc == nullptr) {
        problems = dtd == nullptr ? "the DTD does not parse" : "the file does not parse";
    } else {
        xmlValidCtxtPtr context = xmlNewValidCtxt();
        context->userData = &problems;
        context->error = CollectValidationError;
        context->warning = CollectValidationError;
        if (xmlValidateDtd(context, doc, dtd) != 1 && problems.empty())
            problems = "not valid";
        xmlFreeValidCtxt(context);
    }
    if (doc != nullptr)
        xmlFreeDoc(doc);
    if (dtd != nullptr)
        xmlFreeDtd(dtd);
    return problems;
}

// The opcodes a tree uses: each node's keyword, and the comparisons of its
// conditions.
void CollectOpcodes(SVPFileStructure* node, std::set<int>& opcodes)
{
    for (int i = 0; i < node->GetChildNumber(); ++i) {
        SVPFileStructure* child = node->GetSubFileStructure(i);
        const std::string text = child->GetInstruction();
        const std::string keyword = text.substr(0, text.find_first_of(" \t;"));
        opcodes.insert(SVPFileStructure::GetOpcode(keyword.c_str()));
        if (keyword == "IF" || keyword == "ELSEIF") {
            const std::string condition = text.substr(text.find('(') + 1, text.rfind(')') - text.find('(') - 1);
            std::unique_ptr<SVPFileStructure> tree(SVPFileStructure::SetNewInstruction((condition + " ;").c_str()));
            if (tree)
                opcodes.insert(tree->GetChildInstructionOpcode(0));
        }
        CollectOpcodes(child, opcodes);
    }
}

std::unique_ptr<SvpReader> Read(const std::string& file, int& rc)
{
    auto reader = std::make_unique<SvpReader>();
    rc = reader->InitSVPFile(nullptr, file.c_str(), kDataDir.c_str(), "READ");
    if (rc >= 0)
        rc = reader->Read();
    return reader;
}

// The coverage template composed for a device of a family with the
// configuration-row keywords, with every option of the chain and project.
int ComposeCoverage(DeviceInfo* source, const std::string& out)
{
    DeviceInfo device(source);
    device.SetFamily("Tavrin2");
    device.SetBSCANLength(16);
    MDROption mdr;
    mdr.SetPROGRAMN("QorEN");
    mdr.SetMDRTRST("TRUE");
    mdr.SetIOProgramVector("0x00FF");
    mdr.SetIOProgramMaskVector("0xFFFF");
    mdr.SetIOProgramHighVector("0x00F0");
    mdr.SetIOProgramLowVector("0x000F");
    mdr.SetIOLVDS("\tLVDS 1 (3:4);");
    SecurityOption security;
    security.SetSecurityKey("ABCD");
    security.SetSecurityLock(true);
    jtagShiftBitStream bypassInstruction, bypassData;
    bypassInstruction.InitBuffer(8);
    bypassInstruction.WriteByte(0, 0xFF);
    bypassData.InitBuffer(16);
    bypassData.WriteByte(0, 0x12);
    bypassData.WriteByte(1, 0x34);
    SvpReader writer;
    int rc = writer.InitSVPFile(&device, out.c_str(), kDataDir.c_str(), "WRITE", 1, "1", 2, "11", 2, "00", 14,
                                "11111111111111", "JTAG", "5A5A", "SAMPLE", &bypassInstruction, &bypassData, "FFFF",
                                "SDR 8 TDI (0xAA);", &mdr, &security);
    if (rc >= 0)
        rc = writer.Write(kCoverageTemplate.c_str());
    return rc;
}

} // namespace

TEST(AuthoredFilesTest, TheDatabaseRecordDescribesTheSimulatedFuseDevice)
{
    std::unique_ptr<DeviceList> db = LoadSimDatabase();
    ASSERT_TRUE(db);
    DeviceInfo* d = db->GetDeviceWithCodeName("sf256");
    ASSERT_NE(d, nullptr);
    std::ifstream boardFile(TARKON_SOURCE_DIR "/sim/boards/default.json");
    const nlohmann::json board = nlohmann::json::parse(boardFile);
    const nlohmann::json* u3 = nullptr;
    for (const auto& device : board["devices"])
        if (device.contains("fuseArray"))
            u3 = &device;
    ASSERT_NE(u3, nullptr);
    EXPECT_EQ(std::stoul((*u3)["idcode"].get<std::string>(), nullptr, 16), d->GetjtagDeviceID());
    EXPECT_EQ((*u3)["irLength"].get<int>(), d->GetIRLength());
    const auto& fuses = (*u3)["fuseArray"];
    EXPECT_EQ(fuses["width"].get<unsigned>(), d->GetDataLength());
    // The record's address length counts the rows (rows times width are the
    // fuses), as the JEDEC reader lays the data out.
    EXPECT_EQ(fuses["rows"].get<unsigned>(), d->GetAddressLength());
    EXPECT_EQ(fuses["rows"].get<unsigned>() * fuses["width"].get<unsigned>(), d->GetFuseNumber());
    EXPECT_STREQ(d->GetAlgTemplate(), "SimFuse.tpl");
    EXPECT_TRUE(fs::exists(kAlgorithmDir + "/" + d->GetAlgTemplate()));
}

TEST(AuthoredFilesTest, TheShippedAlgorithmIsTheTemplateComposedForU3)
{
    std::unique_ptr<DeviceList> db = LoadSimDatabase();
    ASSERT_TRUE(db);
    TempDir dir("shipped");
    const std::string out = dir.File("SimFuse_U3.svp");
    ASSERT_EQ(ComposeForU3(db->GetDeviceWithCodeName("sf256"), kSimTemplate, out), 0);
    // The read-back file is named after the algorithm file; the shipped one
    // names it without a directory.
    const std::string composed = Replace(ReadFile(out), dir.Path().string() + "/", "");
    EXPECT_EQ(composed, ReadFile(kSimAlgorithm));
}

TEST(AuthoredFilesTest, TheShippedAlgorithmReadsWithEveryOperation)
{
    int rc = 0;
    std::unique_ptr<SvpReader> r = Read(kSimAlgorithm, rc);
    ASSERT_EQ(rc, 0);
    const char* operations[] = {"Erase,Program,Verify",
                                "Erase Only",
                                "Erase,Program",
                                "Verify Only",
                                "Re-Initialize",
                                "Read and Save JEDEC",
                                "Calculate Checksum",
                                "Calculate Data CRC",
                                "Display ID",
                                "Read USERCODE",
                                "Verify USERCODE",
                                "Bypass",
                                "Read DONE Bit",
                                "Display USERCODE",
                                "Read Control Register0",
                                "Program Control Register0",
                                "Read Control Register1",
                                "Program Control Register1",
                                "Security Read Feature Bits",
                                "Security Program Feature Bits",
                                "Read Manufacturing Register",
                                "Program Manufacturing Register",
                                "Read CONFIG Register",
                                "Program CONFIG Register",
                                "Read Status Register",
                                "Read Programming Status",
                                "Manufacturing Read MES Fuses",
                                "XFLASH Display TAG",
                                "XFLASH TAG Program,Verify",
                                "XSRAM Read EBR",
                                "Read EBR",
                                "Program with Static EBR",
                                "XFLASH Program USF from PROM file",
                                "FLASH Erase,Program,Verify",
                                "Program Only",
                                "Serial Program",
                                "FLASH Program",
                                "Program,Verify",
                                "XFLASH Program",
                                "Intelligent Erase,Program,Verify",
                                "Byte-wide Erase,Program,Verify",
                                "XEE Program",
                                "XSRAM Program",
                                "JTAG Burst Program",
                                "Fast Program",
                                "XSRAM Fast Program",
                                "Security Program Encryption Key",
                                "Security Program Flash Protect Key",
                                "SRAM Program",
                                "PCM Program",
                                "Security Erase,Program,Verify",
                                "Security EPV with Encrypt Only Option"};
    ASSERT_EQ(r->GetDefaultNumberOfOperations(), static_cast<int>(std::size(operations)));
    // Every function an operation names is a clause of the script.
    std::set<std::string> functions;
    SVPFileStructure* tree = r->GetSVPFileStructure();
    for (int i = 0; i < tree->GetChildNumber(); ++i) {
        const std::string text = tree->GetChildInstruction(i);
        if (text.rfind("function ", 0) == 0)
            functions.insert(text.substr(9));
    }
    for (const char* op : operations) {
        ASSERT_GT(r->GetDefaultNumberOfFunctions(op), 0) << op;
        for (int k = 0; k < r->GetDefaultNumberOfFunctions(op); ++k)
            EXPECT_TRUE(functions.count(r->GetDefaultOperationFunction(op, k))) << op << " " << k;
    }
    SvpData* data = r->GetSVPData();
    ASSERT_NE(data, nullptr);
    BByteBuffer* id = data->GetDataField("ID_TDO")->GetRow(1);
    EXPECT_EQ(id->ReadData(0), 0x3C);
    EXPECT_EQ(id->ReadData(3), 0xFB);
    EXPECT_EQ(r->GetInterfaceInfo()->GetPinState(PIN_TRST), HIGH);
    EXPECT_EQ(r->GetHeaderDevices(), (std::vector<std::string>{"sf256"}));
}

// The coverage template composed into a file of its own for each test.
class CoverageFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::unique_ptr<DeviceList> db = LoadSimDatabase();
        ASSERT_TRUE(db);
        ASSERT_EQ(ComposeCoverage(db->GetDeviceWithCodeName("sf256"), m_file), 0);
    }

    TempDir m_dir{"coverage"};
    const std::string m_file = m_dir.File("Coverage.svp");
};

TEST_F(CoverageFileTest, EveryAuthoredFileSatisfiesTheShippedDtd)
{
    for (const std::string& file : {kSimAlgorithm, m_file})
        EXPECT_EQ(DtdProblems(file), "") << file;
}

TEST_F(CoverageFileTest, TheAuthoredFilesUseEveryElementAndInstruction)
{
    int rc = 0;
    std::unique_ptr<SvpReader> r = Read(m_file, rc);
    ASSERT_EQ(rc, 0) << r->GetErrorHandler()->GetErrorOccured(r->GetErrorHandler()->GetNumberOfErrorOccured() - 1);

    std::set<int> opcodes;
    CollectOpcodes(r->GetSVPFileStructure(), opcodes);
    int sim = 0;
    std::unique_ptr<SvpReader> shipped = Read(kSimAlgorithm, sim);
    ASSERT_EQ(sim, 0);
    CollectOpcodes(shipped->GetSVPFileStructure(), opcodes);
    for (int op = 0; op < SVPFileStructure::kOpcodeCount; ++op)
        EXPECT_TRUE(opcodes.count(op)) << SVPFileStructure::kKeywords[op] << " is used by no authored file";

    // What the options put into the file.
    SvpData* data = r->GetSVPData();
    EXPECT_EQ(data->GetDataField("SecurityKey")->GetRow(1)->ReadData(0), 0xAB);
    EXPECT_EQ(data->GetDataField("IOProgram")->GetRow(1)->ReadData(1), 0xFF);
    EXPECT_EQ(data->GetDataField("Bscan")->GetRow(1)->ReadData(0), 0x5A);
    EXPECT_EQ(r->GetOperationListCount(), 2);
    EXPECT_EQ(r->GetStackSize(), 16);
    EXPECT_TRUE(r->GetHeaderChain());
    SVPFileStructure* dynamic = nullptr;
    for (int i = 0; i < r->GetSVPFileStructure()->GetChildNumber(); ++i)
        if (std::string(r->GetSVPFileStructure()->GetChildInstruction(i)) == "function DYNAMIC")
            dynamic = r->GetSVPFileStructure()->GetSubFileStructure(i);
    ASSERT_NE(dynamic, nullptr);
    ASSERT_EQ(dynamic->GetChildNumber(), 1);
    EXPECT_STREQ(dynamic->GetChildInstruction(0), "SDR 8 TDI (0xAA);");
}

TEST(AuthoredFilesTest, TheTemplatesUseEveryKeywordOfTheComposer)
{
    const std::string text = ReadFile(kSimTemplate) + ReadFile(kCoverageTemplate);
    for (const char* keyword : SvpComposer::kKeywords)
        EXPECT_NE(text.find(keyword), std::string::npos) << keyword;
    for (const char* keyword : {"HDR_PATTERN", "HIR_PATTERN", "TDR_PATTERN", "TIR_PATTERN", "function DYNAMIC"})
        EXPECT_NE(text.find(keyword), std::string::npos) << keyword;
}
