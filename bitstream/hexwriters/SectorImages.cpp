// PROM images laid out by sector commands: bitstream files, multiboot images
// and JUMP blocks at their PROM addresses, in one hex file.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/BLog.h"
#include "base/BObject.h"
#include "bitstream/CSectorCommand.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/hexwriters/HexRecords.h"
#include "bitstream/scripts/XfpCodec.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "bitstream/templates/XFPTemplateRovip3Config.h"
#include "devicedb/DeviceInfo.h"

namespace {

constexpr std::size_t kMultibootPrefix = 256;   // 0xFF bytes in front of a multiboot image without header
constexpr unsigned char kMultibootEnable = 0x20; // in byte 3 of Control Register 0
constexpr std::size_t kMultibootAddressBits = 8; // bits 23 to 16 of the multiboot address

// Writes the multiboot address (bits 23 to 16, most significant first) into
// the auto-add columns of the configuration row, columns beyond the eighth
// cleared, then chip select (set for SPI mode 1) and source select
// (cleared). Columns count from the first bit of the row, behind its
// filler bits. False, with the reason, for a column outside the row.
bool SetMultibootColumns(XFPFrameComponentModel& row, const DeviceInfo& device, const CSectorCommand& command,
                         std::string& error)
{
    const int fill = xfp::RowFillBits(device.GetDataLength());
    std::vector<std::pair<int, bool>> bits;
    const std::vector<int>& autoAdd = device.GetMultibootAutoAdd();
    for (std::size_t k = 0; k < autoAdd.size(); ++k) {
        const bool value = k < kMultibootAddressBits && ((command.getMultibootAddr() >> (23 - k)) & 1u) != 0;
        bits.emplace_back(autoAdd[k], value);
    }
    bits.emplace_back(device.GetMultibootChipSelColumn(), command.getMultibootSPI() == 1);
    bits.emplace_back(device.GetMultibootSourceSelColumn(), false);
    for (const auto& [column, value] : bits) {
        if (column < 0 || fill + column >= row.GetBitSize()) {
            error = "Multiboot column " + std::to_string(column) + " lies outside the configuration row.\n";
            return false;
        }
    }
    for (const auto& [column, value] : bits)
        row.SetBit(fill + column, value);
    return true;
}

} // namespace

bool XfpCodec::IsUnknownDevice(const std::string& fileName) const
{
    return std::find(m_unknownDevices.begin(), m_unknownDevices.end(), fileName) != m_unknownDevices.end();
}

int XfpCodec::GenerateIntelHex(const char* fileName, int recordLength,
                               HexFileParameters::t_IntelAddressingFormat format,
                               const std::vector<CSectorCommand>& commands, BLog* log, bool keepBitOrder,
                               const char* header)
{
    xfp::IntelHexRecords writer(recordLength, format);
    return GenerateFromSectors(writer, fileName, commands, log, keepBitOrder, header);
}

int XfpCodec::GenerateMotorolaHex(const char* fileName, int recordLength,
                                  HexFileParameters::t_MotorolaAddressingFormat format,
                                  const std::vector<CSectorCommand>& commands, BLog* log, bool keepBitOrder,
                                  const char* header)
{
    if (!xfp::MotorolaRecords::IsValidFormat(format)) {
        ScopedLog scoped(*this, log);
        WriteError(kErrMotorolaFormat, nullptr);
        return kErrFile;
    }
    xfp::MotorolaRecords writer(recordLength, format);
    return GenerateFromSectors(writer, fileName, commands, log, keepBitOrder, header);
}

int XfpCodec::GenerateExtendedTektronixHex(const char* fileName, int recordLength,
                                           const std::vector<CSectorCommand>& commands, BLog* log,
                                           bool keepBitOrder, const char* header)
{
    xfp::TektronixRecords writer(recordLength);
    return GenerateFromSectors(writer, fileName, commands, log, keepBitOrder, header);
}

int XfpCodec::GenerateFromSectors(xfp::HexRecordWriter& writer, const char* fileName,
                                  const std::vector<CSectorCommand>& commands, BLog* log, bool keepBitOrder,
                                  const char* header)
{
    ScopedLog scoped(*this, log);
    const std::string name = fileName != nullptr ? fileName : "";
    if (writer.CheckRecordLength() != xfp::HexRecordWriter::kOk) {
        LogMessage(writer.RecordLengthLimitText());
        return kErrFile;
    }
    if (commands.empty()) {
        WriteError(kErrMissingImage, nullptr);
        return kErrFile;
    }
    // The header text goes on the leading bitstream: a JUMP block has none.
    // This holds in every hex format, so no format drops the header.
    const std::size_t headerAt = commands.front().isJUMPCommand() ? 1 : 0;
    std::string text;
    uint64_t bits = 0;
    writer.StartFile();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const CSectorCommand& command = commands[i];
        m_dataImage.clear();
        if (SectorCommandToVector(command, i == headerAt ? header : nullptr) < 0)
            return kErrFile;
        if (m_dataImage.empty()) {
            WriteError(kErrMissingImage, nullptr);
            return kErrFile;
        }
        if (!keepBitOrder) {
            for (unsigned char& b : m_dataImage)
                b = BObject::Flip(b);
        }
        const bool last = i + 1 == commands.size();
        uint64_t start = command.getCurrentAddress();
        if (last && command.isJUMPCommand())
            start |= command.getJUMPPageAddr() & 0xFFFFu;
        if (writer.AppendData(text, start, m_dataImage.data(), m_dataImage.size()) != xfp::HexRecordWriter::kOk) {
            LogMessage("The image at address " + std::to_string(start) + " does not fit the addresses of the hex format of " +
                       name + ".\n");
            return kErrFile;
        }
        bits += 8 * static_cast<uint64_t>(m_dataImage.size());
        if (last)
            writer.AppendEnd(text, start + m_dataImage.size());
    }
    if (!WriteHexText(name, text))
        return kErrFile;
    LogMessage("File " + name + " is " + std::to_string(bits) + " bits.\n");
    return 0;
}

int XfpCodec::SectorCommandToVector(const CSectorCommand& command, const char* header)
{
    if (command.isJUMPCommand()) {
        WriteJUMPCommand(m_dataImage, static_cast<int>(command.getJUMPAddress()));
        return 0;
    }
    const std::string file = command.getBitstreamFile();
    if (file.empty())
        return 0;
    if (command.isMultibootCommand()) {
        std::vector<unsigned char> image;
        if (SectorCommandToVectorWithMultiboot(command, image) < 0) {
            LogMessage("Failed to build the multiboot image of " + file + ".\n");
            return kErrFile;
        }
        if (header != nullptr)
            AddPRWHeader(header, &m_dataImage);
        else
            m_dataImage.assign(kMultibootPrefix, 0xFF);
        m_dataImage.insert(m_dataImage.end(), image.begin(), image.end());
        return 0;
    }

    XFPBitstreamFile source;
    if (source.OpenFile(file.c_str()) < 0) {
        LogMessage("Failed to read file " + file + ".\n");
        return kErrFile;
    }
    std::string text;
    source.GetComment(text, &m_dataImage);
    if (!IsUnknownDevice(file)) {
        if (header != nullptr)
            AddPRWHeader(header, &m_dataImage);
        else
            std::fill(m_dataImage.begin(), m_dataImage.end(), 0xFF);
    }
    source.SetToBeginningOfData();
    for (int b = source.GetByte(); b >= 0; b = source.GetByte())
        m_dataImage.push_back(static_cast<unsigned char>(b));
    return 0;
}

int XfpCodec::SectorCommandToVectorWithMultiboot(const CSectorCommand& command, std::vector<unsigned char>& image)
{
    const std::string file = command.getBitstreamFile();
    DeviceInfo* device = command.getMultibootDeviceInfo();
    if (device == nullptr) {
        LogMessage("The multiboot command of " + file + " names no device.\n");
        return kErrFile;
    }
    const short spi = command.getMultibootSPI();
    if (spi != 1 && spi != 2) {
        LogMessage("Multiboot SPI mode " + std::to_string(spi) + " is neither 1 nor 2.\n");
        return kErrFile;
    }
    BLog unattached;
    XFPBitstreamModel model;
    if (XFPObjectFactory::CreateConfigBitstreamModel(model, *device, m_pLog != nullptr ? *m_pLog : unattached,
                                                     file.c_str()) < 0)
        return kErrFile;

    XFPFrameComponentModel* reg = model.GetComponent("Control Register 0 Frame", "Control Register 0", false);
    if (reg == nullptr || reg->GetByteSize() < 4) {
        LogMessage("Failed to locate Control Register 0 frame.\n");
        return kErrFile;
    }
    reg->SetData(static_cast<unsigned char>(reg->GetByte(3) | kMultibootEnable), 3);

    const bool compressed = model.IsCompressed();
    XFPTemplateRovip3Config::CodeMap decode, code;
    if (compressed && !xfp::Rovip3CodeMaps(model, decode, code)) {
        LogMessage("Bitstream missing eStoreCompressFrame.\n");
        return kErrFile;
    }
    XFPFrameModel* frame = model.GetFuseDataFrame(device->GetMultibootCfgAddr());
    XFPFrameComponentModel* data = frame != nullptr ? frame->GetComponent("Data", false) : nullptr;
    if (data == nullptr) {
        LogMessage("Failed to locate the multiboot configuration frame " + std::to_string(device->GetMultibootCfgAddr()) +
                   ".\n");
        return kErrFile;
    }
    const int length = static_cast<int>(device->GetDataLength());
    if (compressed && data->DecompressRovip3(decode, length) < 0) {
        LogMessage("Invalid compressed data.\n");
        return kErrFile;
    }

    if (std::string error; !SetMultibootColumns(*data, *device, command, error)) {
        LogMessage(error);
        return kErrFile;
    }
    if (compressed)
        data->CompressRovip3(code, decode);
    if (model.AutoCalculateCRC() < 0) {
        LogMessage("Failed to calculate the CRCs of the multiboot image.\n");
        return kErrFile;
    }
    model.ConvertModelToVector(image, true);
    // The bitstream's own header reaches the PROM only for devices the
    // database does not describe; the prefix carries the header text.
    if (!IsUnknownDevice(file))
        std::fill(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(model.GetVerbatimComment().size()), 0xFF);
    return 0;
}
