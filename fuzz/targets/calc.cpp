// The expression evaluator: integer, float and bit-stream expressions over
// tokens and data fields. The first byte chooses the kind (and whether the
// message catalogue is loaded); the rest is the expression.
#include <memory>
#include <string>
#include <vector>

#include "base/BTree.h"
#include "fusedata/SvpCalc.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Tokens and a fuse-data set that expressions can name.
struct Environment {
    SvpLexTree tree;
    std::vector<std::unique_ptr<SVPTokens>> tokens;
    SvpData data;

    Environment()
    {
        for (const char* d : {"int32 A[3] = {4, 5, 6};", "const int32 ROWS = 96;", "float F = 2.5;",
                              "float FA[2] = {1.5, -7.9};", "string S = \"abc\";", "int32 X = 1;",
                              "int32 BIG = 2147483647;"})
            Declare(d);
        AddField("FuseArray_TDI", 12, 3);
        AddField("Usercode_TDI", 32, 1);
    }
    ~Environment()
    {
        while (tree.m_pRoot != nullptr)
            delete tree.Delete(&tree, tree.m_pRoot);
    }
    void Declare(const char* declaration)
    {
        auto token = std::make_unique<SVPTokens>();
        fuzz::Require(token->SetTokenDeclaration(&tree, declaration) == 0, declaration);
        auto* node = new RBTreeNode;
        node->SetKey(token->GetTokenName());
        node->m_pData = token.get();
        tree.Insert(&tree, node);
        tokens.push_back(std::move(token));
    }
    void AddField(const char* name, int width, int rows)
    {
        SVFDataField* field = data.AddDataField();
        field->SetFieldName(name);
        for (int r = 0; r < rows; ++r) {
            BByteBuffer* row = field->AddRow(width);
            for (int b = 0; b < (width + 7) / 8; ++b)
                row->WriteData(static_cast<unsigned char>(0x5A + r + b));
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static Environment env;
    SvpCalc calc;
    // Values up to 1 Mbit, as a caller with its own bound sets: every path
    // is the same, and an input's time is the evaluator's, not that of
    // copying values of the 256 Mbit the default bound allows (which the
    // evaluator's tests and benchmark cover). Each operator of an input may
    // make a value of the bound, so a few hundred bytes of repeats at 16 Mbit
    // took seconds.
    calc.SetMaxBits(int64_t(1) << 20);
    calc.SetGlobalTokenTree(&env.tree);
    calc.SetLocalSVPData(&env.data);
    // Now and then with the message catalogue, so that failures are recorded too.
    if ((data[0] & 0x30) == 0x30)
        calc.Initialize(fuzz::ProgramDir());
    const std::string expression(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0: {
        int value = 0;
        calc.GetIntegerOperand(expression.c_str(), &value);
        break;
    }
    case 1: {
        float value = 0;
        calc.GetFloatOperand(expression.c_str(), &value);
        break;
    }
    case 2: {
        RowDataStream stream;
        calc.GetBitStream(expression.c_str(), &stream);
        break;
    }
    default: {
        std::string text;
        calc.GetBitStream(expression.c_str(), text);
        break;
    }
    }
    return 0;
}
