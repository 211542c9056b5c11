#include "bitstream/scripts/XfpCodec.h"

XfpCodec::XfpCodec() = default;

XfpCodec::~XfpCodec()
{
    if (m_pMessageFile != nullptr)
        std::fclose(m_pMessageFile);
}
