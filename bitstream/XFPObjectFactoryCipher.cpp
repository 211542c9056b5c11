// Conversions of encrypted configuration data: encrypted Rovip2
// bitstreams for JTAG loading, and the encrypted JEDEC fuse data of the
// Dunor2 family.
#include <cstdlib>
#include <cstring>

#include "base/BByteBuffer.h"
#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFactorySupport.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/templates/XFPTemplateDunor2Config.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

// The usercode of a header comment ("Usercode:", a blank, the value up to
// the next blank or line end), in upper-case hex without leading zeros.
std::string UsercodeOf(const std::string& comment)
{
    // The label has 9 characters, so at + 10 skips it and one blank. A comment that ends with the
    // label has no value to cut out and gives an empty text.
    const std::size_t at = comment.find("Usercode:");
    if (at == std::string::npos || at + 10 > comment.size())
        return {};
    const std::string rest = comment.substr(at + 10);
    // The value counts only when a blank or line end follows it; one that runs to the very end of
    // the comment gives an empty text.
    const std::size_t end = rest.find_first_of(" \t\n\r");
    if (end == std::string::npos)
        return {};
    std::string text = rest.substr(0, end);
    while (!text.empty() && static_cast<unsigned char>(text.front()) < 33)
        text.erase(text.begin());
    if (text.empty())
        return {};
    // With base 16, strtoul also accepts a leading 0x, so "0x0000A1B2" becomes "A1B2". A value of
    // zero becomes "0", which is not empty and so still reaches the header.
    return xfp::Format("%lX", std::strtoul(text.c_str(), nullptr, 16));
}

bool HasRows(SVFDataField* field)
{
    return field != nullptr && field->GetRowCount() > 0;
}

// "Usercode_TDI" becomes one row of its former width holding the frame
// CRC and the data CRC, most significant bytes first.
void ReplaceUsercode(SvpData& data, unsigned short frameCrc, unsigned short dataCrc)
{
    // The field is dereferenced unchecked, because both callers have passed CheckDunor2Input. Its
    // width is read before the delete, since the new row must have the same one.
    SVFDataField* old = data.GetDataField("Usercode_TDI");
    old->ResetRowPointer();
    const int width = old->GetCurrentRowWidth();
    data.DeleteDataField("Usercode_TDI");
    SVFDataField* field = data.AddDataField();
    field->SetFieldName("Usercode_TDI");
    // Frame CRC 0x1234 and data CRC 0xABCD are written as 12 34 AB CD. If no row can be added, the
    // new field stays without one.
    if (BByteBuffer* row = field->AddRow(width))
        xfp::WriteRow(*row, {static_cast<unsigned char>(frameCrc >> 8), static_cast<unsigned char>(frameCrc),
                             static_cast<unsigned char>(dataCrc >> 8), static_cast<unsigned char>(dataCrc)});
}

// Shared gate of Dunor2Encrypt and Dunor2Decrypt, which use the pointers, both fields and their
// rows unchecked after it. It logs the first problem found and leaves wiping the key to its
// callers.
bool CheckDunor2Input(SvpData* data, const std::vector<unsigned char>& key, DeviceInfo* device, BLog& log)
{
    if (key.size() != 16) {
        log.WriteMessage("The encryption key must hold 16 bytes.\n");
        return false;
    }
    if (data == nullptr || device == nullptr) {
        log.WriteMessage("No fuse data to encrypt.\n");
        return false;
    }
    // A field without rows counts as missing, as the callers go on to read rows from both.
    for (const char* name : {"FuseArray_TDI", "Usercode_TDI"}) {
        if (!HasRows(data->GetDataField(name))) {
            log.WriteMessage((std::string("ISC data file is missing the following field: ") + name + ".\n").c_str());
            return false;
        }
    }
    return true;
}

} // namespace

namespace xfp {

// Collects the data of all "Encrypted Block" frames and puts 64 one-bits behind the first bit of
// each 16-byte block after the first. The model itself is not changed. Every 16 data bytes
// followed by a further block thus take up 24 bytes, the chunk size LayOutEncryptedBlocks cuts.
std::vector<unsigned char> JtagBlockSequence(XFPBitstreamModel& model)
{
    std::vector<unsigned char> out;
    std::size_t count = 0;
    // Blocks that begin inside the model's last frame get no extra bits; their bytes are copied as
    // they are.
    const XFPFrameModel* lastFrame = model.GetFrame(model.GetFrameCount() - 1);
    for (const auto& f : model.GetFrameModel()) {
        if (!xfp::EqualsNoCase(f->FrameName(), "Encrypted Block"))
            continue;
        for (const auto& c : f->GetComponentModel()) {
            for (unsigned char b : c->GetData()) {
                if (count > 0 && count % 16 == 0 && f.get() != lastFrame) {
                    // The block's top bit moves to the front of the eight inserted bytes and a one
                    // takes its old place. So 35 becomes 7F, seven times FF, then B5, while B5
                    // just gets eight FF before it.
                    if (b & 0x80) {
                        out.insert(out.end(), 8, 0xFF);
                    } else {
                        out.push_back(0x7F);
                        out.insert(out.end(), 7, 0xFF);
                        b = static_cast<unsigned char>(b | 0x80);
                    }
                }
                out.push_back(b);
                // Only data bytes are counted, not inserted ones, so the 16-byte grid runs on
                // across components and frames.
                ++count;
            }
        }
    }
    return out;
}

// Spreads the sequence over the existing blocks, 24 bytes each, and creates more components for
// the rest. With two blocks and 88 bytes, the blocks take 24 each and the remaining 40 go out as
// 24 and 16.
void LayOutEncryptedBlocks(XFPBitstreamModel& model, const std::vector<unsigned char>& sequence)
{
    std::size_t at = 0;
    auto next24 = [&sequence, &at] {
        // The last chunk is cut to what is left. Once the sequence is used up the chunk is empty,
        // so surplus blocks end with empty data.
        const std::size_t n = std::min<std::size_t>(24, sequence.size() - at);
        std::vector<unsigned char> chunk(sequence.begin() + static_cast<std::ptrdiff_t>(at),
                                         sequence.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return chunk;
    };
    // The blocks are gathered before anything is changed, so the list holds only frames that were
    // there at the start.
    std::vector<XFPFrameModel*> blocks;
    for (const auto& f : model.GetFrameModel()) {
        if (xfp::EqualsNoCase(f->FrameName(), "Encrypted Block"))
            blocks.push_back(f.get());
    }
    for (XFPFrameModel* f : blocks) {
        f->RemoveComponent("Data");
        f->CreateComponent("Data")->SetDataBytes(next24());
    }
    while (at < sequence.size())
        model.CreateComponent("Encrypted Block", "Data")->SetDataBytes(next24());
}

} // namespace xfp

int XFPObjectFactory::ConvertEncryptedRovip2toJTAG(const char* inputFile, const char* outputFile, DeviceInfo* device,
                                                   const char* logFile, const char* version)
{
    BLog log;
    // The log is opened before the input is tested so that a read error can be reported. A log
    // that fails to open still ends the call, just after that test.
    const bool logged = xfp::OpenLog(log, logFile);
    if (!xfp::CanRead(inputFile)) {
        if (logged)
            log.WriteMessage((std::string("Error reading input file ") + (inputFile ? inputFile : "") + ".\n").c_str());
        return -1;
    }
    if (device == nullptr || !logged)
        return -1;
    XFPBitstreamModel model;
    if (CreateConfigBitstreamModel(model, *device, log, inputFile) < 0)
        return -1;
    // The input must be encrypted and its comment must name both a config mode and a usercode;
    // otherwise the call returns -1 without a message.
    const std::string comment = model.GetComment();
    if (!model.IsEncrypted() || comment.find("Config Mode:") == std::string::npos
        || comment.find("Usercode:") == std::string::npos)
        return -1;
    const std::string usercode = UsercodeOf(comment);
    // The sequence is complete, in a vector of its own, before the layout starts to replace the
    // data it was read from.
    xfp::LayOutEncryptedBlocks(model, xfp::JtagBlockSequence(model));
    // The path decides the format: ".rbt" anywhere in it, in lower case, selects ASCII, and
    // everything else, a null path included, selects binary.
    const bool ascii = outputFile != nullptr && std::strstr(outputFile, ".rbt") != nullptr;
    XFPHeader header;
    header.SetConfigMode(eConfigJTAG);
    header.SetDeviceProperties(*device, nullptr);
    header.SetDesignName(inputFile);
    header.SetBitstreamFormat(ascii ? eBitstreamASCII : eBitstreamBinary);
    header.SetReadBack(true);
    header.SetSecurity(eSecureOn);
    header.SetVersion(version);
    header.SetOperation("Program");
    if (!usercode.empty())
        header.SetUsercode(usercode.c_str());
    // The new layout has changed the frame data, so the CRCs are recalculated before the header
    // takes the transmission CRC.
    if (model.AutoCalculateCRC() < 0)
        return -1;
    header.SetTransmissionCRC(model.CalculateCRC());
    XFPGenerateBitstream writer(ascii ? eBitstreamASCII : eBitstreamBinary);
    writer.SetHeader(&header);
    return writer.Generate(outputFile, model, false, log, nullptr);
}

// Encrypts the fuse data in place and adapts the device to the new row size. The notes gain their
// lines only on success. The key is passed by value, and this copy is wiped on every return path.
int XFPObjectFactory::Dunor2Encrypt(SvpData* data, std::vector<unsigned char> key, std::string* notes,
                                    DeviceInfo* device, BLog& log)
{
    if (!CheckDunor2Input(data, key, device, log)) {
        xfp::Wipe(key.data(), key.size());
        return -1;
    }
    XFPTemplateDunor2Config cipher(log, *device);
    SVFDataField* fuses = data->GetDataField("FuseArray_TDI");
    SVFDataField* usercode = data->GetDataField("Usercode_TDI");
    // Sizes, fuse count, checksum and usercode are noted now, because the steps below overwrite
    // the fuse data, the usercode and the device's figures.
    std::string lines = "NOTE This is an encrypted JEDEC file.\n";
    lines += xfp::Format("NOTE DEVICE COLUMN SIZE: %d\n", fuses->GetRowWidth(1));
    lines += xfp::Format("NOTE DEVICE ROW SIZE: %d\n", fuses->GetRowCount());
    lines += xfp::Format("NOTE ORIGINAL FUSE COUNT: %lu\n", static_cast<unsigned long>(device->GetFuseNumber()));
    // Both digits of every byte: without the leading ones 0x0A05 and 0xA005
    // would read alike.
    lines += xfp::Format("NOTE ORIGINAL CHECKSUM: %.2X%.2X\n", (fuses->checksum >> 8) & 0xFF, fuses->checksum & 0xFF);
    lines += "NOTE USERCODE: 0x";
    for (unsigned char b : xfp::RowBytes(*usercode->GetRow(1)))
        lines += xfp::Format("%.2X", b);
    lines += "\n";
    usercode->ResetRowPointer();
    // Kept from before the encryption, as the chain CRC pass further down needs the plain fuses.
    const SvpData plain(data);
    const int rc = cipher.Encrypt(data, key);
    if (rc < 0) {
        xfp::Wipe(key.data(), key.size());
        return rc;
    }
    lines += xfp::Format("NOTE FRAME CRC: %4.4X\n", cipher.GetFrameCrc());
    lines += xfp::Format("NOTE DATA CRC: %4.4X\n", cipher.GetDataCrc());
    // The row size is in bytes and the data length in bits, and the fuse number uses the length
    // just set. For 100 rows of 32 bytes the length is 256 and the fuse number 25,600 + 32 =
    // 25,632.
    device->SetDataLength(cipher.GetRowSize() * 8);
    device->SetFuseNumber(static_cast<unsigned long>(data->GetDataField("FuseArray_TDI")->GetRowCount())
                          * device->GetDataLength() + 32);
    // This must come before the chain pass: afterwards the same two getters return the chain CRCs,
    // which belong in the notes only.
    ReplaceUsercode(*data, cipher.GetFrameCrc(), cipher.GetDataCrc());
    cipher.ChainCRCUpadte(const_cast<SvpData*>(&plain), key);
    lines += xfp::Format("NOTE CHAIN FRAME CRC: %4.4X\n", cipher.GetFrameCrc());
    lines += xfp::Format("NOTE CHAIN DATA CRC: %4.4X\n", cipher.GetDataCrc());
    xfp::Wipe(key.data(), key.size());
    if (notes != nullptr)
        *notes += lines;
    return 0;
}

// Reverses Dunor2Encrypt in place. It needs the notes of the encryption, because the original row
// width is taken from their DEVICE COLUMN SIZE line; null notes count as notes without that line.
int XFPObjectFactory::Dunor2Decrypt(SvpData* data, std::vector<unsigned char> key, std::string* notes,
                                    DeviceInfo* device, BLog& log)
{
    const std::size_t at = notes != nullptr ? notes->find("DEVICE COLUMN SIZE") : std::string::npos;
    if (!CheckDunor2Input(data, key, device, log) || at == std::string::npos) {
        if (at == std::string::npos)
            log.WriteMessage("The notes do not give the DEVICE COLUMN SIZE of the encrypted file.\n");
        xfp::Wipe(key.data(), key.size());
        return -1;
    }
    // Cuts the number out of its line: "DEVICE COLUMN SIZE: 128" leaves " 128" up to the line end,
    // and strtol skips the blank and gives 128.
    std::string text = notes->substr(at + std::strlen("DEVICE COLUMN SIZE"));
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    if (const std::size_t colon = text.find(':'); colon != std::string::npos)
        text = text.substr(colon + 1);
    if (const std::size_t end = text.find('\n'); end != std::string::npos)
        text = text.substr(0, end);
    const long columns = std::strtol(text.c_str(), nullptr, 10);
    // strtol returns 0 for text without a number, so this also catches an unreadable size.
    if (columns < 1) {
        log.WriteMessage("The notes do not give the DEVICE COLUMN SIZE of the encrypted file.\n");
        xfp::Wipe(key.data(), key.size());
        return -1;
    }
    XFPTemplateDunor2Config cipher(log, *device);
    const int rc = cipher.Decrypt(data, key, static_cast<int>(columns));
    xfp::Wipe(key.data(), key.size());
    if (rc < 0)
        return rc;
    // The device returns to the width before encryption, and the fuse number follows from it: 200
    // rows of 128 columns give 25,600 + 32 = 25,632.
    device->SetDataLength(static_cast<unsigned long>(columns));
    device->SetFuseNumber(static_cast<unsigned long>(data->GetDataField("FuseArray_TDI")->GetRowCount())
                          * device->GetDataLength() + 32);
    // The usercode field holds the two CRCs after decryption too; the original usercode is not put
    // back from the notes.
    ReplaceUsercode(*data, cipher.GetFrameCrc(), cipher.GetDataCrc());
    return 0;
}
