#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fusedata/SvpDataCodec.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

BByteBuffer* AddRowBytes(SVFDataField* field, int width, const Bytes& bytes)
{
    BByteBuffer* row = field->AddRow(width);
    for (unsigned char b : bytes)
        row->WriteData(b);
    return row;
}

Bytes RowBytes(const BByteBuffer* row)
{
    Bytes out;
    for (const BByteBuffer* b = row; b != nullptr; b = b->GetNextBlock())
        out.insert(out.end(), b->GetDataBlock(), b->GetDataBlock() + b->GetDataSize());
    return out;
}

void ExpectSameSet(SvpData& expected, SvpData& actual)
{
    EXPECT_STREQ(actual.GetVersion(), expected.GetVersion());
    EXPECT_EQ(std::string(actual.GetComment()), std::string(expected.GetComment()));
    ASSERT_EQ(actual.GetDataFieldCount(), expected.GetDataFieldCount());
    for (int f = 0; f < expected.GetDataFieldCount(); ++f) {
        SVFDataField* e = expected.GetDataField(f);
        SVFDataField* a = actual.GetDataField(f);
        EXPECT_STREQ(a->GetFieldName(), e->GetFieldName());
        EXPECT_EQ(a->checksum, e->checksum);
        EXPECT_EQ(a->GetFieldBlockCount(), e->GetFieldBlockCount()) << e->GetFieldName();
        ASSERT_EQ(a->GetRowCount(), e->GetRowCount()) << e->GetFieldName();
        for (int r = 1; r <= e->GetRowCount(); ++r) {
            EXPECT_EQ(a->GetRowWidth(r), e->GetRowWidth(r)) << e->GetFieldName() << " row " << r;
            EXPECT_EQ(RowBytes(a->GetRow(r)), RowBytes(e->GetRow(r))) << e->GetFieldName() << " row " << r;
        }
    }
}

// A program directory with the catalogue and the DTD, and room for files.
class CodecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "svpdatacodec.XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        for (const char* name : {"ErrorList.txt", "DIV_Avid_Iviz.dtd"})
            fs::copy_file(fs::path(TARKON_SOURCE_DIR) / "data" / name, fs::path(dir) / name);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    int WriteSet(SvpData& data, const std::string& name, bool expressions = false)
    {
        SvpDataCodec codec;
        int rc = codec.InitSvpDataFile(name.c_str(), dir.c_str(), "WRITE");
        if (rc < 0)
            return rc;
        codec.WriteExpression(expressions);
        codec.SetSvpData(&data);
        return codec.Write();
    }

    // Reads the file; on success the set read is moved into out.
    int ReadSet(const std::string& name, std::unique_ptr<SvpData>* out = nullptr, std::string* errors = nullptr)
    {
        SvpDataCodec codec;
        int rc = codec.InitSvpDataFile(name.c_str(), dir.c_str(), "READ");
        if (rc >= 0)
            rc = codec.Read();
        codec.CloseFile();
        if (errors != nullptr) {
            ErrorHandler* h = codec.GetErrorHandler();
            for (int i = 0; i < h->GetNumberOfErrorOccured(); ++i)
                *errors += std::string(h->GetErrorOccured(i)) + "\n";
        }
        if (rc >= 0 && out != nullptr && codec.GetSvpData() != nullptr)
            *out = std::make_unique<SvpData>(codec.GetSvpData());
        return rc;
    }

    std::string Document(const std::string& body) const
    {
        return "<?xml version='1.0' encoding='utf-8' ?>\n"
               "<!DOCTYPE\t\tDIV_Avid_Iviz\tSYSTEM\t\"DIV_Avid_Iviz.dtd\" >\n"
               "<DIV_Avid_Iviz version=\"1.0\">\n\t<Comment>c</Comment>\n" +
               body + "</DIV_Avid_Iviz>\n";
    }

    std::string dir;
};

TEST_F(CodecTest, AnEmptySetIsWrittenAsPrologRootAndCommentAndReadsBack)
{
    SvpData data;
    data.SetVersion("2.5");
    ASSERT_EQ(WriteSet(data, "empty.div"), 0);
    EXPECT_EQ(Get(Path("empty.div")),
              "<?xml version='1.0' encoding='utf-8' ?>\r\n"
              "<!DOCTYPE\t\tDIV_Avid_Iviz\tSYSTEM\t\"DIV_Avid_Iviz.dtd\" >\r\n"
              "<DIV_Avid_Iviz version=\"2.5\">\r\n"
              "\t<Comment></Comment>\r\n"
              "</DIV_Avid_Iviz>\r\n");
    std::unique_ptr<SvpData> back;
    ASSERT_EQ(ReadSet("empty.div", &back), 0);
    ExpectSameSet(data, *back);
}

TEST_F(CodecTest, FieldsBlocksChecksumsAndEightBitTextsRoundTrip)
{
    SvpData data;
    std::string comment = "\x02JEDEC header\x03 Fuses & <markup> \"quoted\" 'single'\r\nline two ";
    for (int c = 0x80; c <= 0xFF; ++c)
        comment.push_back(static_cast<char>(c));
    data.SetComment(comment.c_str());
    data.SetVersion("3.0 \xe9");

    SVFDataField* a = data.AddDataField();
    a->SetFieldName("FuseArray_TDI");
    a->checksum = 0x1a2b;
    AddRowBytes(a, 12, {0x0A, 0xBC});
    AddRowBytes(a, 12, {0x01, 0x23});
    AddRowBytes(a, 8, {0x5A});
    AddRowBytes(a, 12, {0x0F, 0xFF});   // a second block of width 12 after another width

    SVFDataField* b = data.AddDataField();
    b->SetFieldName("Usercode <&\">");
    Bytes wide(31);
    for (int i = 0; i < 31; ++i)
        wide[i] = static_cast<unsigned char>(i * 9);
    AddRowBytes(b, 31 * 8, wide);
    Bytes exact30(30, 0xCC);
    AddRowBytes(b, 30 * 8, exact30);
    AddRowBytes(b, 0, {});

    SVFDataField* none = data.AddDataField();
    none->SetFieldName("NoRows");

    ASSERT_EQ(WriteSet(data, "set.div"), 0);
    const std::string text = Get(Path("set.div"));
    EXPECT_NE(text.find("\t<DataField\tname=\"FuseArray_TDI\"\r\n\t\t\t\tchecksum=\"0x1a2b\">\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t<FieldBlock\trow_width=\"12\">\r\n\t\t\t0x0ABC,\r\n\t\t\t0x0123\r\n\t\t</FieldBlock>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\t<DataField\tname=\"Usercode &lt;&amp;&quot;&gt;\">\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t<DataField\tname=\"NoRows\">\r\n\t</DataField>\r\n"), std::string::npos);
    // 31 bytes break after the 30th onto a line of three tabs and two blanks.
    const std::size_t row = text.find("\t\t\t0x0009");
    ASSERT_NE(row, std::string::npos);
    EXPECT_EQ(text.substr(row + 5 + 60, 9), "\r\n\t\t\t  0E");
    EXPECT_NE(text.find(std::string(60, 'C') + "\r\n\t\t\t  \r\n\t\t</FieldBlock>"), std::string::npos);

    std::unique_ptr<SvpData> back;
    ASSERT_EQ(ReadSet("set.div", &back), 0);
    ExpectSameSet(data, *back);
    EXPECT_EQ(back->GetDataField(0)->GetFieldBlockCount(), 3);
    EXPECT_EQ(back->GetDataField(0)->checksum, 0x1A2B);
}

TEST_F(CodecTest, ExpressionRowsAreWrittenForLongRunsAndReadBack)
{
    SvpData data;
    SVFDataField* f = data.AddDataField();
    f->SetFieldName("FuseArray_TDI");
    AddRowBytes(f, 40 * 8, Bytes(40, 0xFF));
    Bytes mixed(10, 0xAA);
    mixed.insert(mixed.end(), 10, 0xBB);
    AddRowBytes(f, 20 * 8, mixed);
    AddRowBytes(f, 20 * 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    // Many short runs between long ones give an expression over 60 characters.
    Bytes patchy;
    for (int i = 0; i < 8; ++i) {
        patchy.insert(patchy.end(), 9, static_cast<unsigned char>(i));
        patchy.push_back(0x80);
    }
    AddRowBytes(f, static_cast<int>(patchy.size()) * 8, patchy);
    // A width that is no multiple of 8.
    Bytes odd(11, 0xFF);
    odd[0] = 0x0F;
    AddRowBytes(f, 84, odd);

    ASSERT_EQ(WriteSet(data, "expr.div", true), 0);
    const std::string text = Get(Path("expr.div"));
    EXPECT_NE(text.find("\t\t\t(0xFF^40)\r\n\t\t</FieldBlock>"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t(0xAA^10)@0xBB@(0xBB^9),\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t0x0102030405060708090A0B0C0D0E0F1011121314\r\n"), std::string::npos);
    const std::size_t wrap = text.find("(0x00^9)@0x80");
    ASSERT_NE(wrap, std::string::npos);
    EXPECT_EQ(text.substr(wrap + 60, 5), "\r\n\t\t\t");

    std::unique_ptr<SvpData> back;
    std::string errors;
    ASSERT_EQ(ReadSet("expr.div", &back, &errors), 0) << errors;
    ExpectSameSet(data, *back);
}

TEST_F(CodecTest, MalformedRowsAndAttributesFailTheRead)
{
    struct Case {
        const char* name;
        std::string field;
    };
    const Case cases[] = {
        {"odd digit count", "<DataField name=\"F\"><FieldBlock row_width=\"12\">0x123</FieldBlock></DataField>"},
        {"too few digits", "<DataField name=\"F\"><FieldBlock row_width=\"16\">0x12</FieldBlock></DataField>"},
        {"too many digits", "<DataField name=\"F\"><FieldBlock row_width=\"8\">0x1234</FieldBlock></DataField>"},
        {"no 0x", "<DataField name=\"F\"><FieldBlock row_width=\"8\">0y12</FieldBlock></DataField>"},
        {"bad digit", "<DataField name=\"F\"><FieldBlock row_width=\"8\">0x1G</FieldBlock></DataField>"},
        {"junk before a row", "<DataField name=\"F\"><FieldBlock row_width=\"8\">zz0x12</FieldBlock></DataField>"},
        {"empty row", "<DataField name=\"F\"><FieldBlock row_width=\"8\">0x12,,0x34</FieldBlock></DataField>"},
        {"trailing comma", "<DataField name=\"F\"><FieldBlock row_width=\"8\">0x12,</FieldBlock></DataField>"},
        {"empty block", "<DataField name=\"F\"><FieldBlock row_width=\"8\"/></DataField>"},
        {"failing expression", "<DataField name=\"F\"><FieldBlock row_width=\"24\">(0xFF^3</FieldBlock></DataField>"},
        {"expression too wide", "<DataField name=\"F\"><FieldBlock row_width=\"16\">(0xFF^3)</FieldBlock></DataField>"},
        {"expression too narrow", "<DataField name=\"F\"><FieldBlock row_width=\"32\">(0xFF^3)</FieldBlock></DataField>"},
        {"row_width not a number", "<DataField name=\"F\"><FieldBlock row_width=\"8x\">0x12</FieldBlock></DataField>"},
        {"row_width negative", "<DataField name=\"F\"><FieldBlock row_width=\"-8\">0x12</FieldBlock></DataField>"},
        {"row_width huge", "<DataField name=\"F\"><FieldBlock row_width=\"99999999999\">0x12</FieldBlock></DataField>"},
        // Refused on the width alone: the expression is not evaluated.
        {"row wider than any device's",
         "<DataField name=\"F\"><FieldBlock row_width=\"2147483640\">(0x01^0xFFFFFFF)</FieldBlock></DataField>"},
        {"expression far wider than its row",
         "<DataField name=\"F\"><FieldBlock row_width=\"8\">(0x01^0xFFFFFFF)</FieldBlock></DataField>"},
        {"rows beyond any device's fuse data",
         "<DataField name=\"F\"><FieldBlock row_width=\"134217728\">(0x00^0x1000000),(0x00^0x1000000),"
         "(0x00^0x1000000)</FieldBlock></DataField>"},
        {"bad checksum", "<DataField name=\"F\" checksum=\"0xZZ12\"></DataField>"},
        {"checksum without 0x", "<DataField name=\"F\" checksum=\"1a2b\"></DataField>"},
    };
    for (const Case& c : cases) {
        Put("bad.div", Document("\t" + c.field + "\n"));
        std::string errors;
        EXPECT_EQ(ReadSet("bad.div", nullptr, &errors), SvpDataCodec::kErrBadData) << c.name;
        EXPECT_NE(errors.find("The fuse-data file cannot be read"), std::string::npos) << c.name << "\n" << errors;
    }
}

TEST_F(CodecTest, WhiteSpaceAnywhereInARowIsPassedOver)
{
    Put("ws.div", Document("\t<DataField name=\"F\"><FieldBlock row_width=\"24\">\r\n  0 x 0A\r\n\t\t  BC 0D ,\n ( 0x12 ^ 3 )"
                           "</FieldBlock></DataField>\n"));
    std::unique_ptr<SvpData> back;
    std::string errors;
    ASSERT_EQ(ReadSet("ws.div", &back, &errors), 0) << errors;
    SVFDataField* f = back->GetDataField("F");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->GetRowCount(), 2);
    EXPECT_EQ(RowBytes(f->GetRow(1)), (Bytes{0x0A, 0xBC, 0x0D}));
    EXPECT_EQ(RowBytes(f->GetRow(2)), (Bytes{0x12, 0x12, 0x12}));
}

TEST_F(CodecTest, BrokenDocumentsFailWithTheirCode)
{
    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    const std::string rows = "\t<DataField name=\"F\"><FieldBlock row_width=\"8\">0x12</FieldBlock></DataField>\n";
    // The DTD excludes misplaced elements of the format before the reader
    // sees them.
    const Case cases[] = {
        {"FieldBlock in the root", Document("\t<FieldBlock row_width=\"8\">0x12</FieldBlock>\n"), XmlWalker::kErrInvalid},
        {"DataField in a DataField",
         Document("\t<DataField name=\"A\"><DataField name=\"B\"></DataField></DataField>\n"), XmlWalker::kErrInvalid},
        {"second root inside", Document("\t<DIV_Avid_Iviz version=\"1\"></DIV_Avid_Iviz>\n"), XmlWalker::kErrInvalid},
        {"row_width absent", Document("\t<DataField name=\"F\"><FieldBlock>0x12</FieldBlock></DataField>\n"),
         XmlWalker::kErrInvalid},
        {"no Comment", "<DIV_Avid_Iviz version=\"1\"><DataField name=\"F\"/></DIV_Avid_Iviz>", XmlWalker::kErrInvalid},
        {"known element as root", "<DataField name=\"F\"><FieldBlock row_width=\"8\">0x12</FieldBlock></DataField>",
         SvpDataCodec::kErrNotFuseData},
        {"foreign root", "<html><body/></html>", XmlWalker::kErrRootElement},
        {"doctype of another root", "<!DOCTYPE Other SYSTEM \"DIV_Avid_Iviz.dtd\"><DIV_Avid_Iviz/>",
         XmlWalker::kErrRootElement},
        {"truncated", Document(rows).substr(0, Document(rows).size() - 40), XmlWalker::kErrNotWellFormed},
        {"truncated mid-row", Document(rows).substr(0, Document(rows).find("0x12") + 3), XmlWalker::kErrNotWellFormed},
    };
    for (const Case& c : cases) {
        Put("broken.div", c.xml);
        std::string errors;
        EXPECT_EQ(ReadSet("broken.div", nullptr, &errors), c.code) << c.name;
        EXPECT_FALSE(errors.empty()) << c.name;
    }
    EXPECT_EQ(ReadSet(Path("missing.div")), XmlWalker::kErrFileNotFound);
}

TEST_F(CodecTest, AFileThatBreaksTheDtdFailsWithTheLineInTheCatalogueWords)
{
    std::string errors;
    EXPECT_EQ(ReadSet(std::string(TARKON_SOURCE_DIR) + "/fusedata/tests/data/BreaksDtd.div", nullptr, &errors),
              XmlWalker::kErrInvalid);
    EXPECT_NE(errors.find("line 7: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("row_width"), std::string::npos) << errors;
    EXPECT_NE(errors.find("does not follow the document type definition DIV_Avid_Iviz.dtd"), std::string::npos)
        << errors;
}

TEST_F(CodecTest, UnknownElementsAreSkippedWithTheirContent)
{
    Put("unknown.div", Document("\t<Extra><DataField name=\"Hidden\"/><FieldBlock row_width=\"8\">0y</FieldBlock></Extra>\n"
                                "\t<Note/>\n"
                                "\t<DataField name=\"F\"><Vendor>x</Vendor><FieldBlock row_width=\"8\">0x12</FieldBlock>"
                                "<Hint/></DataField>\n"));
    std::unique_ptr<SvpData> back;
    std::string errors;
    ASSERT_EQ(ReadSet("unknown.div", &back, &errors), 0) << errors;
    ASSERT_EQ(back->GetDataFieldCount(), 1);
    SVFDataField* f = back->GetDataField(0);
    EXPECT_STREQ(f->GetFieldName(), "F");
    ASSERT_EQ(f->GetRowCount(), 1);
    EXPECT_EQ(RowBytes(f->GetRow(1)), (Bytes{0x12}));
    EXPECT_STREQ(back->GetComment(), "c");
}

TEST_F(CodecTest, AHandWrittenFileWithCrLfEntitiesAndCommentsReads)
{
    const std::string sample = std::string(TARKON_SOURCE_DIR) + "/fusedata/tests/data/SvpDataCodecSample.div";
    std::unique_ptr<SvpData> back;
    std::string errors;
    ASSERT_EQ(ReadSet(sample, &back, &errors), 0) << errors;
    EXPECT_STREQ(back->GetVersion(), "1.0");
    EXPECT_STREQ(back->GetComment(), "Sample <set> & \"friends\"");
    ASSERT_EQ(back->GetDataFieldCount(), 2);
    SVFDataField* tdi = back->GetDataField("FuseArray_TDI");
    ASSERT_NE(tdi, nullptr);
    EXPECT_EQ(tdi->checksum, 0xBEEF);
    ASSERT_EQ(tdi->GetRowCount(), 3);
    EXPECT_EQ(tdi->GetRowWidth(1), 12);
    EXPECT_EQ(RowBytes(tdi->GetRow(2)), (Bytes{0x01, 0x23}));
    EXPECT_EQ(RowBytes(tdi->GetRow(3)), Bytes(8, 0x00));
    SVFDataField* user = back->GetDataField("Usercode");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->checksum, 0);
    EXPECT_EQ(RowBytes(user->GetRow(1)), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST_F(CodecTest, RelativeNamesAreTakenInTheDirectory)
{
    SvpData data;
    data.SetComment("here");
    ASSERT_EQ(WriteSet(data, "relative.div"), 0);
    EXPECT_TRUE(fs::exists(Path("relative.div")));
    SvpDataCodec codec;
    ASSERT_EQ(codec.InitSvpDataFile("relative.div", dir.c_str(), "READ"), 0);
    EXPECT_EQ(std::string(codec.GetSvpDataFilename()), Path("relative.div"));
    ASSERT_EQ(codec.Read(), 0);
    EXPECT_STREQ(codec.GetSvpData()->GetComment(), "here");
}

TEST_F(CodecTest, FailedWritesLeaveTheOldFileIntact)
{
    const std::string target = Put("keep.div", "previous contents");

    // Without a set nothing is written.
    {
        SvpDataCodec codec;
        ASSERT_EQ(codec.InitSvpDataFile(target.c_str(), dir.c_str(), "WRITE"), 0);
        EXPECT_EQ(codec.Write(), SvpDataCodec::kErrNoData);
    }
    EXPECT_EQ(Get(target), "previous contents");

    // Initialised for writing and never written.
    {
        SvpDataCodec codec;
        ASSERT_EQ(codec.InitSvpDataFile(target.c_str(), dir.c_str(), "WRITE"), 0);
    }
    EXPECT_EQ(Get(target), "previous contents");

    // A write that fails half-way: the file size limit stops it.
    SvpData data;
    SVFDataField* f = data.AddDataField();
    f->SetFieldName("FuseArray_TDI");
    for (int r = 0; r < 2000; ++r)
        AddRowBytes(f, 256, Bytes(32, static_cast<unsigned char>(r)));
    SvpDataCodec codec;
    ASSERT_EQ(codec.InitSvpDataFile(target.c_str(), dir.c_str(), "WRITE"), 0);
    codec.SetSvpData(&data);
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int rc = codec.Write();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rc, SvpDataCodec::kErrOutput);
    EXPECT_EQ(Get(target), "previous contents");
    EXPECT_GT(codec.GetErrorHandler()->GetNumberOfErrorOccured(), 0);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 3) << "catalogue, DTD and the old file; no temporary file is left";
}

TEST_F(CodecTest, AnOutputThatCannotBeCreatedFailsAtInitialisation)
{
    SvpDataCodec codec;
    EXPECT_EQ(codec.InitSvpDataFile((dir + "/no/such/dir/x.div").c_str(), dir.c_str(), "WRITE"), SvpDataCodec::kErrOutput);
    ASSERT_GT(codec.GetErrorHandler()->GetNumberOfErrorOccured(), 0);
    EXPECT_NE(std::string(codec.GetErrorHandler()->GetErrorOccured(0)).find("cannot be written"), std::string::npos);
    SvpData data;
    codec.SetSvpData(&data);
    EXPECT_EQ(codec.Write(), SvpDataCodec::kErrOutput);
}

TEST_F(CodecTest, InitialisingAgainDiscardsTheHeldSet)
{
    SvpData data;
    data.SetComment("first");
    ASSERT_EQ(WriteSet(data, "a.div"), 0);
    SvpDataCodec codec;
    ASSERT_EQ(codec.InitSvpDataFile("a.div", dir.c_str(), "READ"), 0);
    ASSERT_EQ(codec.Read(), 0);
    ASSERT_NE(codec.GetSvpData(), nullptr);
    ASSERT_EQ(codec.InitSvpDataFile("a.div", dir.c_str(), "READ"), 0);
    EXPECT_EQ(codec.GetSvpData(), nullptr);
    ASSERT_EQ(codec.Read(), 0);
    EXPECT_STREQ(codec.GetSvpData()->GetComment(), "first");
}

} // namespace

// Every code a read or a write can give, the walker's own included, has a
// text in the fuse-data group of the shipped catalogue.
TEST(SvpDataCodecCatalogueTest, EveryResultCodeHasAText)
{
    ErrorHandler h;
    h.SetDefaultDir(TARKON_SOURCE_DIR "/data");
    ASSERT_EQ(h.Initialize("ErrorList.txt", static_cast<int>(SvpDataCodec::kErrorGroup)), 0) << h.GetCatalogueProblem();
    const int codes[] = {
        SvpDataCodec::kErrBadData, SvpDataCodec::kErrNoField, SvpDataCodec::kErrMisplaced, SvpDataCodec::kErrNoRow,
        SvpDataCodec::kErrOutput, SvpDataCodec::kErrNoData, SvpDataCodec::kErrNotFuseData, SvpDataCodec::kErrScanState,
        XmlWalker::kErrRejected, XmlWalker::kErrNotWellFormed, XmlWalker::kErrDTD, XmlWalker::kErrRootElement,
        XmlWalker::kErrEndOfDocument, XmlWalker::kErrSkip, XmlWalker::kErrNoDocument, XmlWalker::kErrArgument,
    };
    for (int code : codes) {
        ErrorElement* e = h.GetErrorElement(static_cast<unsigned short>(code), SvpDataCodec::kErrorGroup);
        ASSERT_NE(e, nullptr) << code;
        EXPECT_GT(std::string(e->GetErrorMessage()).size(), 10u) << code;
    }
}
