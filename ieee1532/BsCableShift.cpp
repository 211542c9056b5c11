#include "ieee1532/BsCableShift.h"

#include "base/BByteBuffer.h"
#include "cable/BitStream.h"
#include "cable/CableLink.h"

namespace scanunit {

int ShiftStreams(unsigned short selector, jtagShiftBitStream* data, jtagShiftBitStream* capture)
{
    if (!data)
        return kCableNoTdi;
    const int n = data->GetBufferBitSize();
    if (capture && capture->GetBufferBitSize() != n)
        return kCableStreamLength;
    // The engine's row buffers have the streams' byte order.
    const int bytes = (n + 7) / 8;
    BByteBuffer tdi(bytes > 0 ? bytes : 1);
    BByteBuffer tdo(bytes > 0 ? bytes : 1);
    for (int i = 0; i < bytes; ++i) {
        tdi.WriteData(data->ReadByte(i));
        tdo.WriteData(0);
    }
    const unsigned short flags = (selector & 1) ? kScanDR : 0;
    const int result = jtagShiftData(flags, n, &tdi, capture ? &tdo : nullptr, nullptr);
    if (result < 0)
        return result;
    if (capture)
        for (int i = 0; i < bytes; ++i)
            capture->WriteByte(i, tdo.ReadData(i));
    return kCableOk;
}

} // namespace scanunit
