#include "chain/XcfCodec.h"

#include "chain/XcfCipherWriter.h"

// The enciphered form of a chain file: the file cipher enciphers the text in
// memory and replaces the target; on failure the target stays as it was.
int XcfCodec::WriteEnciphered(const std::string& text)
{
    const std::string target = m_outputPath.value_or("");
    std::string error;
    const int rc = chain::WriteEncipheredChainFile(text, target, m_project && chain::ChainHoldsSecrets(*m_project), error);
    if (rc < 0) {
        ProcessException(kErrOutput, 2, error.empty() ? target.c_str() : error.c_str());
        return kErrOutput;
    }
    return rc;
}
