#pragma once

#include <vector>

#include "bitstream/templates/XFPTemplateFrameBase.h"

class BByteBuffer;

// The "Program" template of "Dunor2 Template": the command-driven fuse-data
// build with a placeholder frame for the 32-bit CRC, and the AES-128
// encryption of the family's fuse rows for encrypted JEDEC files, with the
// frame and data CRCs and the row size that the file's notes carry.
class XFPTemplateDunor2Config : public XFPTemplateFrameBase {
public:
    XFPTemplateDunor2Config(BLog& log, DeviceInfo& device);

    using XFPTemplateFrameBase::BuildModel;
    using XFPTemplateFrameBase::Decrypt;
    using XFPTemplateFrameBase::Encrypt;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    virtual bool CreateSEDFrameFromSVFPlus(XFPBitstreamModel& model);

    // Replaces the rows of "FuseArray_TDI" by their encryption; -1 (nothing
    // changed) for a key under 16 bytes or fuse data without the field.
    int Encrypt(SvpData* data, std::vector<unsigned char> key);
    // Replaces them by the decryption of rows of columnBits fuses; -1
    // (nothing changed) also for a column size below 1.
    int Decrypt(SvpData* data, std::vector<unsigned char> key, int columnBits);
    // The frame and data CRCs of plain fuse data under the key.
    int ChainCRCUpadte(SvpData* data, std::vector<unsigned char> key);
    // Appends the first bitCount fuses of the row as '0'/'1', fuse 0 first.
    static void ConvertModelToVector(std::vector<char>& text, const BByteBuffer& row, int bitCount);

    unsigned short GetFrameCrc() const { return m_frameCrc; }
    unsigned short GetDataCrc() const { return m_dataCrc; }
    unsigned int GetRowSize() const { return m_rowSize; }

private:
    bool CheckCipherInput(SvpData* data, const std::vector<unsigned char>& key) const;

    unsigned short m_frameCrc = 0;
    unsigned short m_dataCrc = 0;
    unsigned int m_rowSize = 0;
};
