/*
 * Encrypts and decrypts the fuse rows of a data file in place, and builds a plain bitstream model
 * from such data. Encrypt and Decrypt copy the data, empty the field "FuseArray_TDI" and write it
 * anew row by row, converting between the stored byte order and the order AES works on. They leave
 * the row size, the CRC of the first row and the CRC of all rows in members; ChainCRCUpadte
 * computes just the two CRCs and does not touch the data. All three take the key by value and wipe
 * that copy before they return.
 */
#include "bitstream/templates/XFPTemplateDunor2Config.h"

#include <memory>

#include "base/BByteBuffer.h"
#include "base/BObject.h"
#include "bitstream/CAES.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

// Bit text packed eight characters a byte, the first in the most
// significant bit; a last incomplete byte is filled with zero bits.
std::vector<unsigned char> Pack(const std::vector<char>& text)
{
    // The size is rounded up, so ten characters need two bytes: "1000000001" becomes 0x80 0x40.
    std::vector<unsigned char> bytes((text.size() + 7) / 8, 0x00);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '1')
            bytes[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
    }
    return bytes;
}

// The row's fuses with zero fill in front up to whole 128-bit blocks.
std::vector<unsigned char> PlainBlocks(const BByteBuffer& row, int width)
{
    std::vector<char> text;
    // A row of 300 bits gets 84 zeros in front and makes three blocks, or 48 bytes. The test keeps
    // a row of exact size, such as 256 bits, from getting a whole block of zeros. Decrypt removes
    // this fill by counting from the column size.
    if (width % 128 != 0)
        text.assign(static_cast<std::size_t>(128 - width % 128), '0');
    XFPTemplateDunor2Config::ConvertModelToVector(text, row, width);
    return Pack(text);
}

// Writes bytes into a new row of width bits, last byte first, each
// bit-reversed.
void AddReversedRow(SVFDataField& field, int width, const std::vector<unsigned char>& bytes)
{
    BByteBuffer* row = field.AddRow(width);
    if (row != nullptr)
        xfp::WriteRow(*row, xfp::ReversedBytes(bytes));
}

// Empties "FuseArray_TDI" of the data for the rows the cipher writes; the
// rows are read from the copy taken before.
SVFDataField* NewFuseField(SvpData& data)
{
    data.DeleteDataField("FuseArray_TDI");
    SVFDataField* field = data.AddDataField();
    field->SetFieldName("FuseArray_TDI");
    return field;
}

} // namespace

XFPTemplateDunor2Config::XFPTemplateDunor2Config(BLog& log, DeviceInfo& device) : XFPTemplateFrameBase(log, device)
{
    m_templateType = "Dunor2 Template";
}

int XFPTemplateDunor2Config::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    // The fuse data is aligned after the steps, when the frames exist. A failed step returns -1
    // and skips the alignment.
    BeginFuseDataBuild(model, data);
    if (!RunSteps(model, StandardBuildSteps(static_cast<BuildStep>(&XFPTemplateDunor2Config::CreateSEDFrameFromSVFPlus))))
        return -1;
    RightAlignFuseData(model, false);
    return 0;
}

bool XFPTemplateDunor2Config::CreateSEDFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    // Eight bytes of 0xFF in the order command, information, CRC; the order of creation is the
    // order of the components.
    XFPFrameModel* f = model.CreateFrame("Store CRC32 Unmasked Frame");
    f->CreateComponent("Command")->SetDataBytes({0xFF});
    f->CreateComponent("CommandInfo")->SetDataBytes({0xFF, 0xFF, 0xFF});
    f->CreateComponent("32-bit CRC")->SetDataBytes({0xFF, 0xFF, 0xFF, 0xFF});
    return true;
}

void XFPTemplateDunor2Config::ConvertModelToVector(std::vector<char>& text, const BByteBuffer& row, int bitCount)
{
    // Walks the row from its last byte to its first and writes each byte from its lowest bit up,
    // since it is flipped and then read from the top. Bytes 0x01 0x80 with a count of 12 give
    // "00000001" and then "1000". The text is appended to, which keeps the zero fill of
    // PlainBlocks in front, and a row that is too short gives fewer bits.
    const std::vector<unsigned char> bytes = xfp::RowBytes(row);
    int emitted = 0;
    for (auto it = bytes.rbegin(); it != bytes.rend() && emitted < bitCount; ++it) {
        const unsigned char b = BObject::Flip(*it);
        for (int k = 7; k >= 0 && emitted < bitCount; --k, ++emitted)
            text.push_back(((b >> k) & 1) ? '1' : '0');
    }
}

bool XFPTemplateDunor2Config::CheckCipherInput(SvpData* data, const std::vector<unsigned char>& key) const
{
    // A longer key passes, but the cipher calls are given just the start of it. The key is not
    // wiped here; that is left to the callers, on failure too.
    if (key.size() < 16) {
        Log("The encryption key must hold 16 bytes.\n");
        return false;
    }
    if (data == nullptr || data->GetDataField("FuseArray_TDI") == nullptr) {
        Log("ISC data file is missing the following field: FuseArray_TDI.\n");
        return false;
    }
    return true;
}

int XFPTemplateDunor2Config::Encrypt(SvpData* data, std::vector<unsigned char> key)
{
    const bool ok = CheckCipherInput(data, key);
    if (!ok) {
        xfp::Wipe(key.data(), key.size());
        return -1;
    }
    // The copy has to be taken before NewFuseField deletes the field, as the source rows are read
    // from it throughout the loop.
    const SvpData copy(data);
    const SVFDataField* source = copy.GetDataField("FuseArray_TDI");
    SVFDataField* field = NewFuseField(*data);
    std::vector<unsigned char> plainAll;
    // Two factories, because one carries its CRC register on from call to call, and the CRC over
    // all rows has to start fresh.
    XFPCRCFactory frameCrc;
    XFPCRCFactory dataCrc;
    CAES aes;
    for (int r = 1; r <= source->GetRowCount(); ++r) {
        const BByteBuffer* row = const_cast<SVFDataField*>(source)->GetRow(r);
        std::vector<unsigned char> plain = PlainBlocks(*row, source->GetRowWidth(r));
        plainAll.insert(plainAll.end(), plain.begin(), plain.end());
        // The first row sets the width of all rows written: 300 bits make 48 bytes of blocks plus
        // 8, so 56 bytes or 448 bits.
        if (r == 1)
            m_rowSize = static_cast<unsigned int>(plain.size() + 8);
        std::vector<unsigned char> cipher(plain.size());
        for (std::size_t i = 0; i + 16 <= plain.size(); i += 16)
            aes.encrypt(key.data(), plain.data() + i, cipher.data() + i);
        // These eight zero bytes come first in the stored row, because AddReversedRow turns the
        // byte order round. Decrypt leaves out the same eight.
        cipher.insert(cipher.end(), 8, 0x00);
        AddReversedRow(*field, static_cast<int>(m_rowSize * 8), cipher);
        // Both CRCs cover the plain bytes with their zero fill, but not the eight bytes added to
        // the cipher.
        if (r == 1)
            m_frameCrc = frameCrc.CalcCRC16(plain);
        xfp::Wipe(plain.data(), plain.size());
    }
    field->ResetRowPointer();
    m_dataCrc = dataCrc.CalcCRC16(plainAll);
    xfp::Wipe(plainAll.data(), plainAll.size());
    xfp::Wipe(key.data(), key.size());
    return 0;
}

int XFPTemplateDunor2Config::Decrypt(SvpData* data, std::vector<unsigned char> key, int columnBits)
{
    // The column size has to come from the caller, because the stored rows are padded to whole
    // blocks and no longer show their original width.
    if (!CheckCipherInput(data, key) || columnBits < 1) {
        if (columnBits < 1 && key.size() >= 16)
            Log("The decryption needs the device column size.\n");
        xfp::Wipe(key.data(), key.size());
        return -1;
    }
    const SvpData copy(data);
    const SVFDataField* source = copy.GetDataField("FuseArray_TDI");
    SVFDataField* field = NewFuseField(*data);
    std::vector<unsigned char> cipherAll;
    XFPCRCFactory crc;
    CAES aes;
    for (int r = 1; r <= source->GetRowCount(); ++r) {
        const std::vector<unsigned char> stored = xfp::RowBytes(*const_cast<SVFDataField*>(source)->GetRow(r));
        std::vector<unsigned char> cipher;
        // Undoes the order of AddReversedRow and stops before the first eight stored bytes, so 56
        // bytes give 48 of cipher. A row of eight bytes or fewer gives none.
        for (std::size_t i = stored.size(); i > 8; --i)
            cipher.push_back(BObject::Flip(stored[i - 1]));
        cipherAll.insert(cipherAll.end(), cipher.begin(), cipher.end());
        if (r == 1)
            m_rowSize = static_cast<unsigned int>(columnBits / 8);
        std::vector<unsigned char> plain(cipher.size() / 16 * 16);
        for (std::size_t i = 0; i < plain.size(); i += 16)
            aes.decrypt(key.data(), cipher.data() + i, plain.data() + i);
        std::vector<char> text;
        // Steps over the zero fill that Encrypt put in front: 48 bytes are 384 bits, so with 300
        // columns the first 84 are dropped. When there are fewer bits than columns, all of them
        // are kept.
        const long skip = static_cast<long>(plain.size()) * 8 - columnBits;
        for (long b = std::max(skip, 0L); b < static_cast<long>(plain.size()) * 8; ++b)
            text.push_back(((plain[static_cast<std::size_t>(b / 8)] >> (7 - b % 8)) & 1) ? '1' : '0');
        std::vector<unsigned char> packed = Pack(text);
        // The row written below is always wider than the column count, up to the next multiple of
        // 8. For 300 columns that is 304 bits, which the 38 packed bytes fill already; for 256 it
        // is 264, and the 32 bytes need this one more.
        if (text.size() % 8 == 0)
            packed.push_back(0x00);
        AddReversedRow(*field, columnBits + 8 - columnBits % 8, packed);
        // Here the CRC covers the encrypted bytes, whereas Encrypt takes it over the plain ones.
        if (r == 1)
            m_frameCrc = crc.CalcCRC16(cipher);
        xfp::Wipe(plain.data(), plain.size());
    }
    field->ResetRowPointer();
    // The data CRC continues from the frame CRC's register, as the notes of
    // encrypted files have it.
    m_dataCrc = crc.CalcCRC16(cipherAll);
    xfp::Wipe(key.data(), key.size());
    return 0;
}

int XFPTemplateDunor2Config::ChainCRCUpadte(SvpData* data, std::vector<unsigned char> key)
{
    // Cleared before the checks, so that a failed call does not leave the CRCs of earlier data.
    m_frameCrc = 0;
    m_dataCrc = 0;
    if (!CheckCipherInput(data, key)) {
        xfp::Wipe(key.data(), key.size());
        return -1;
    }
    const SvpData copy(data);
    SVFDataField* source = copy.GetDataField("FuseArray_TDI");
    unsigned char zero[16] = {};
    unsigned char z[16];
    CAES aes;
    // This is the block that AES turns into sixteen zero bytes under the given key. It is put in
    // front of each row's plain blocks before the CRC is taken.
    aes.decrypt(key.data(), zero, z);
    std::vector<unsigned char> buffer;
    XFPCRCFactory frameCrc;
    XFPCRCFactory dataCrc;
    for (int r = 1; r <= source->GetRowCount(); ++r) {
        buffer.insert(buffer.end(), z, z + 16);
        const std::vector<unsigned char> plain = PlainBlocks(*source->GetRow(r), source->GetRowWidth(r));
        buffer.insert(buffer.end(), plain.begin(), plain.end());
        // At this point the buffer holds just the first row and its leading block, 16 + 48 = 64
        // bytes for 300 bits. The data CRC after the loop covers the same bytes again along with
        // all later rows.
        if (r == 1)
            m_frameCrc = frameCrc.CalcCRC16(buffer);
    }
    m_dataCrc = dataCrc.CalcCRC16(buffer);
    xfp::Wipe(buffer.data(), buffer.size());
    xfp::Wipe(z, sizeof z);
    xfp::Wipe(key.data(), key.size());
    return 0;
}
