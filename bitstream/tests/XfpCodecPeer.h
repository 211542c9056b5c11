#pragma once

// The tests' access to the private steps of XfpCodec, and a codec that
// reads a script written by the test.

#include <string>
#include <vector>

#include "bitstream/scripts/ScriptText.h"
#include "bitstream/scripts/XfpCodec.h"
#include "bitstream/tests/TestTools.h"

struct XfpCodecPeer {
    static int ExecuteOperation(XfpCodec& c, const char* name) { return c.ExecuteOperation(BCString(name)); }
    static int Execute(XfpCodec& c, const std::string& statement)
    {
        return c.ExecuteStatement(nullptr, statement, nullptr);
    }
    static int IntValue(XfpCodec& c, int& value, const std::string& expr) { return c.GetIntValue(value, expr); }
    static int Logical(XfpCodec& c, bool& result, const std::string& expr) { return c.GetLogicalResult(result, expr); }
    static int OutputData(XfpCodec& c, std::string& out, const std::string& operand)
    {
        return c.GetOutputData(out, operand);
    }
    static int DataStream(XfpCodec& c, std::string& out, const std::string& name) { return c.GetDataStream(out, name); }
    static int BufferRow(XfpCodec& c, std::string& out, const std::string& ref) { return c.GetDataBufferRow(out, ref); }
    static int Register(XfpCodec& c, std::string& out, const std::string& name) { return c.GetLocalRegister(out, name); }
    static int Instruction(XfpCodec& c, const std::string& word) { return c.GetInstruction(word); }
    static int Register(XfpCodec& c, const std::string& name) { return c.GetRegister(name); }
    static int LogicalFunction(XfpCodec& c, const std::string& name) { return c.GetLogicalFunction(name); }
    static bool IsDeclaration(XfpCodec& c, const std::string& text) { return c.IsParameterDeclaration(text); }
    static XFPBuffer* LastData(XfpCodec& c) { return c.GetLastData(); }
    static BVariable* Parameter(XfpCodec& c, const std::string& name) { return XfpCodec::GetParameter(c.m_parameters, name); }
    static bool AddLogical(XfpCodec& c, const std::string& name, bool value) { return c.InsertLogicalData(name, value); }
    static const bool* Logical(XfpCodec& c, const std::string& name) { return c.GetLogicalData(name); }
    static void SetLogical(XfpCodec& c, const std::string& name, bool value) { c.m_logicalData[name] = value; }
    static int WriteToImage(XfpCodec& c, const std::string& bytes) { return c.WriteDataToImage(static_cast<int>(bytes.size()), bytes); }
    static int Tdo(XfpCodec& c, std::string& out, int n) { return c.GetTDOData(out, n); }
    static void InitPins(XfpCodec& c) { c.initializeEmbeddedBitstreamVariables(); }
    static void SetComments(XfpCodec& c, bool on) { c.m_comments = on; }
    static void SetCompression(XfpCodec& c, bool on) { c.m_compressionMode = on ? 2 : 1; }
    static void Attach(XfpCodec& c, xfp::EmbeddedModel* model, xfp::EmbeddedModel* mask)
    {
        c.m_pCurrentModel = model;
        c.m_pMaskModel = mask;
        c.m_currentFrame = 0;
        c.m_maskFrame = 0;
    }
    static int Number(XfpCodec& c, long value) { return c.WriteEmbeddedBitstreamNumber(value); }
    static int Frame(XfpCodec& c, const std::vector<unsigned char>& bytes) { return c.WriteEmbeddedBitstreamFrame(bytes); }
    static void Arguments(std::vector<std::string>& list, const std::string& text) { XfpCodec::ExtractArguments(list, text); }
    static void ClearImage(XfpCodec& c) { c.m_dataImage.clear(); }
    static bool ConditionFlag(XfpCodec& c) { return c.m_conditionFlag; }
};

namespace xfptest {

// A script read into a codec: the log file and the directory of the
// message catalogue and the DTD (the build's bin directory).
class ScriptFixture {
public:
    // Reads the script text; the result of InitXFPFile, else of Read.
    int Load(const std::string& xml)
    {
        const std::string file = dir.File("script" + std::to_string(m_count++) + ".xfp");
        WriteFile(file, xml);
        return LoadFile(file);
    }
    int LoadFile(const std::string& file)
    {
        const int rc = codec.InitXFPFile(file.c_str(), TARKON_BIN_DIR, Log().c_str());
        return rc < 0 ? rc : codec.Read();
    }
    std::string Log() const { return dir.File("xfp.log"); }
    std::string LogText() const { return ReadFile(Log()); }

    TempDir dir;
    XfpCodec codec;

private:
    int m_count = 0;
};

inline std::string Script(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<REDO_Dare>\n" + body + "\n</REDO_Dare>\n";
}

inline std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

inline std::string Hex(const std::vector<unsigned char>& bytes)
{
    return Hex(std::string(bytes.begin(), bytes.end()));
}

// The rows of a data buffer in hex, joined by '|'.
inline std::string RowsOf(XfpCodec& codec, const char* name)
{
    const auto it = codec.GetData()->find(name);
    if (it == codec.GetData()->end())
        return "<none>";
    std::string out;
    for (int i = 0; i < it->second->GetNumberOfRows(); ++i)
        out += (i ? "|" : "") + Hex(xfp::AsString(*it->second->GetRowAt(i)));
    return out;
}

} // namespace xfptest
