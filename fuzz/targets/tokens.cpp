// Token declarations of algorithm files: any text as one declaration.
#include <string>

#include "fusedata/SvpLexTree.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SvpLexTree tree;
    SVPTokens token;
    if (token.SetTokenDeclaration(&tree, text.c_str()) != 0)
        return 0;
    // Whatever was declared can be read back in every element.
    for (int i = -1; i <= token.GetArraySize(); ++i) {
        token.GetIntArrayValue(i);
        token.GetFloatArrayValue(i);
    }
    if (const char* s = token.GetStringValue())
        for (int i = -1; i <= static_cast<int>(std::string(s).size()); ++i)
            token.GetCharacterValue(i);
    return 0;
}
