#include "bitstream/templates/XFPTemplateRovip3Config.h"

#include "bitstream/CAES.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/templates/XFPControlRegister.h"
#include "devicedb/DeviceInfo.h"

XFPTemplateRovip3Config::XFPTemplateRovip3Config(BLog& log, DeviceInfo& device) : XFPTemplateCipherConfig(log, device)
{
    m_templateType = "Rovip3 Template";
    m_dataCount = 0;
}

void XFPTemplateRovip3Config::Clear()
{
    XFPTemplateCipherConfig::Clear();
    m_codeMap.clear();
    m_decodeMap.clear();
    m_compressionCodes.clear();
    m_expansionPreambleSeen = false;
    m_storeCompressSeen = false;
    m_noopAfterStoreCompress = false;
}

XFPTemplateCipherConfig::ModeLayout XFPTemplateRovip3Config::GetModeLayout(eConfigMode mode) const
{
    if (mode == eConfigSSPI)
        return {8, true, 3750, 26, 30};
    return XFPTemplateCipherConfig::GetModeLayout(mode);
}

int XFPTemplateRovip3Config::KeyMixSteps(const XFPBitstreamModel& model) const
{
    const xfp::KeyHandlerConstants& c = xfp::KeyHandlerConstantsInUse();
    return model.GetRovip3Hashing() ? c.strongSteps : c.weakSteps;
}

int XFPTemplateRovip3Config::PrepareCalculatedCRC(XFPBitstreamModel& model)
{
    if (!IsCalculateCRC(model))
        return 0;
    if (XFPFrameModel* usercode = model.GetFrame("Usercode Frame")) {
        if (XFPFrameComponentModel* c = usercode->GetComponent("Command", false))
            c->SetBit(0, false);
    }
    XFPFrameModel* done = nullptr;
    if (!EnableProgramDoneCRC(model, &done))
        return -1;
    if (done->GetComponent("CRC", false) == nullptr) {
        XFPFrameComponentModel* crc = done->CreateComponent("CRC");
        crc->AddData(0xFF);
        crc->AddData(0xFF);
    }
    if (!model.GetCRCErrorOption() && AutoCalculateCRC(model) < 0)
        return -1;
    return 0;
}

// ----------------------------------------------------------------- parser

bool XFPTemplateRovip3Config::ProcessCommand(unsigned char command, XFPBitstreamModel& model)
{
    if (!m_encryptedPreambleSeen) {
        switch (command) {
        case 0x40:
        case 0xC0: return WriteStoreCompress(command, model);
        case 0x4D:
        case 0xCD: return WriteEBRFrame(command, model);
        case 0x0D:
        case 0x8D: return ReadEBRFrame(command, model);
        default: return XFPTemplateCipherConfig::ProcessCommand(command, model);
        }
    }
    if (m_alignmentPreambleSeen)
        return CreateEncryptedBlock(command, model);
    if (command == 0xBA)
        return CreateExpansionEncryptedPreamble(command, model);
    if (command == 0xBC) {
        m_expansionPreambleSeen = false;
        return CreateAlignmentPreamble(command, model);
    }
    return m_expansionPreambleSeen ? CreateExpansionKeyHash(command, model) : CreateFiller(command, model);
}

bool XFPTemplateRovip3Config::CreateNOOP(unsigned char command, XFPBitstreamModel& model)
{
    if (!m_preambleFound || m_programDone)
        return CreateDummy(command, model);
    if (!m_verifyIDSeen)
        return CreateVerifyID(command, model);
    if (!m_storeCompressSeen)
        return CreateStoreCompressNOOP(command, model);
    if (!m_noopAfterStoreCompress) {
        m_noopAfterStoreCompress = true;
    } else if (!m_securitySeen) {
        return CreateProgramSecurity(command, model);
    }
    AddNoopByte(command, model);
    return true;
}

bool XFPTemplateRovip3Config::ReadDataRow(XFPFrameComponentModel& data)
{
    if (!m_dataCompressed)
        return XFPTemplateFrameBase::ReadDataRow(data);
    // Code bytes: two data bytes each (a literal for every nibble 0xF), or
    // a zero run of eight whose set mask bits announce literals.
    const int length = (RowBytes() + 7) / 8 * 8;
    int covered = 0;
    unsigned char code = 0;
    while (covered < length) {
        if (!ReadNextByte(code))
            return EndOfBitstream();
        data.AddData(code);
        if ((code & 0xF0) != 0) {
            if ((code >> 4) == 0xF && !ReadBytes(data, 1))
                return false;
            if ((code & 0xF) == 0xF && !ReadBytes(data, 1))
                return false;
            covered += 2;
            continue;
        }
        for (int bit = 7; bit >= 0; --bit) {
            if ((code & (1 << bit)) && covered < length && !ReadBytes(data, 1))
                return false;
            ++covered;
        }
    }
    return true;
}

bool XFPTemplateRovip3Config::WriteStoreCompress(unsigned char command, XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Store Compress Frame");
    if ((command & 0x80) == 0)
        frame->SetCRCFactory(&m_crcCalculator);
    frame->CreateComponent("Command")->AddData(command);
    bool crcFollows = false;
    if (!CreateCommandInfo(*frame, crcFollows) || !ReadBytes(*frame->CreateComponent("Compression Codes"), 13))
        return false;
    if (crcFollows && !CreateCRC(*frame))
        return false;
    m_storeCompressSeen = true;
    return true;
}

bool XFPTemplateRovip3Config::CreateStoreCompressNOOP(unsigned char command, XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Store Compress Frame");
    frame->CreateComponent("Command")->AddData(command);
    if (!ReadFixedBytes(*frame, *frame->CreateComponent("CommandInfo"), 3, 0xFF)
        || !ReadFixedBytes(*frame, *frame->CreateComponent("Compression Codes"), 13, 0xFF))
        return false;
    m_storeCompressSeen = true;
    return true;
}

bool XFPTemplateRovip3Config::WriteEBRFrame(unsigned char command, XFPBitstreamModel& model)
{
    XFPCRCFactory* crc = (command & 0x80) == 0 ? &m_crcCalculator : nullptr;
    XFPFrameModel* head = model.CreateFrame("Write EBR Frame");
    head->SetCRCFactory(crc);
    head->CreateComponent("Command")->AddData(command);
    bool crcFollows = false;
    if (!CreateEBRCommandInfo(*head, crcFollows))
        return false;
    XFPFrameModel* data = model.CreateFrame("EBR Data Frame");
    data->SetCRCFactory(crc);
    XFPFrameComponentModel* bytes = data->CreateComponent("Data");
    bytes->SetSVFPlusTag("EFuseArray_TDI", true);
    if (!ReadBytes(*bytes, m_dataCount) || (crcFollows && !CreateCRC(*data)))
        return false;
    if (!ReadFixedBytes(*data, *data->CreateComponent("Stop Bytes"), 4, 0xFF))
        return false;
    XFPFrameModel* end = model.CreateFrame("End EBR Data Frame");
    end->SetCRCFactory(crc);
    end->CreateComponent("Terminator");
    return !crcFollows || CreateCRC(*end);
}

bool XFPTemplateRovip3Config::ReadEBRFrame(unsigned char command, XFPBitstreamModel& model)
{
    XFPCRCFactory* crc = (command & 0x80) == 0 ? &m_crcCalculator : nullptr;
    XFPFrameModel* head = model.CreateFrame("Read EBR Frame");
    head->SetCRCFactory(crc);
    head->CreateComponent("Command")->AddData(command);
    bool crcFollows = false;
    if (!CreateEBRCommandInfo(*head, crcFollows))
        return false;
    XFPFrameModel* end = model.CreateFrame("End EBR Data Frame");
    end->SetCRCFactory(crc);
    if (!ReadFixedBytes(*end, *end->CreateComponent("Terminator"), 20, 0xFF))
        return false;
    XFPFrameModel* data = model.CreateFrame("EBR Data Frame");
    data->SetCRCFactory(crc);
    if (!ReadFixedBytes(*data, *data->CreateComponent("Stop Bytes"), 4, 0xFF))
        return false;
    return ReadBytes(*data->CreateComponent("Data"), m_dataCount);
}

bool XFPTemplateRovip3Config::CreateExpansionEncryptedPreamble(unsigned char b, XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.GetFrame("Expansion Preamble Frame");
    if (frame == nullptr)
        frame = model.CreateFrame("Expansion Preamble Frame");
    XFPFrameComponentModel* preamble = frame->CreateComponent("Encrypted Preamble");
    preamble->AddData(b);
    m_expansionPreambleSeen = true;
    return ReadBytes(*preamble, 1);
}

bool XFPTemplateRovip3Config::CreateExpansionKeyHash(unsigned char b, XFPBitstreamModel& model)
{
    AddToChunk(model, "Expansion Filler Frame", b);
    return true;
}

// -------------------------------------------------------- fuse-data build

bool XFPTemplateRovip3Config::CreateStoreCompressFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("Store Compress Frame");
    f->CreateComponent("Command")->AddData(0xFF);
    XFPFrameComponentModel* info = f->CreateComponent("CommandInfo");
    for (int i = 0; i < 3; ++i)
        info->AddData(0xFF);
    XFPFrameComponentModel* dummy = f->CreateComponent("Dummy");
    for (int i = 0; i < 13; ++i)
        dummy->AddData(0xFF);
    return true;
}

int XFPTemplateRovip3Config::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    BeginFuseDataBuild(model, data);
    using T = XFPTemplateFrameBase;
    std::vector<BuildStep> steps = {
        &T::CreateHeaderFrameFromSVFPlus, &T::CreateVerifyIDFrameFromSVFPlus,
        static_cast<BuildStep>(&XFPTemplateRovip3Config::CreateStoreCompressFrameFromSVFPlus),
        &T::CreateControlRegister0FrameFromSVFPlus,
    };
    if (!RunSteps(model, steps))
        return -1;
    if (m_templateType == "Rovip3 Template")
        model.CreateComponent("NOOP Frame", "Command")->AddData(0xFF);
    steps = {
        &T::CreateResetAddressFrameFromSVFPlus, &T::CreateWriteIncrementFrameFromSVFPlus,
        &T::CreateFuseDataFrameFromSVFPlus, &T::CreateEndFuseDataFrameFromSVFPlus,
        &T::CreateUsercodeFrameFromSVFPlus,
        static_cast<BuildStep>(&XFPTemplateCipherConfig::CreateStoreCRC32UnmaskedFrameFromSVFPlus),
        &T::CreateProgramSecurityFrameFromSVFPlus, &T::CreateProgramDoneFrameFromSVFPlus,
        &T::CreateEndFrameFromSVFPlus,
    };
    if (!RunSteps(model, steps))
        return -1;
    return FinishFuseDataBuild(model, true);
}

// ------------------------------------------------------------ compression

int XFPTemplateRovip3Config::AutoCalculateCRC(XFPBitstreamModel& model)
{
    CodeMap codeMap = m_codeMap;
    CodeMap decodeMap = m_decodeMap;
    std::vector<unsigned char> codes = m_compressionCodes;
    const int rc = XFPTemplateCipherConfig::AutoCalculateCRC(model);
    m_codeMap = std::move(codeMap);
    m_decodeMap = std::move(decodeMap);
    m_compressionCodes = std::move(codes);
    return rc;
}

void XFPTemplateRovip3Config::BuildCodeMap(int counts[256])
{
    m_codeMap.clear();
    m_decodeMap.clear();
    m_compressionCodes.clear();
    struct Place {
        int count = 0;
        unsigned char value = 0x00;
    };
    Place places[13];
    for (int v = 1; v < 256; ++v) {
        const int c = counts[v];
        if (c <= 0)
            continue;
        for (int i = 0; i < 13; ++i) {
            if (places[i].count < c) {
                for (int k = 12; k > i; --k)
                    places[k] = places[k - 1];
                places[i] = {c, static_cast<unsigned char>(v)};
                break;
            }
        }
    }
    m_codeMap.emplace(0x00, 1);
    m_decodeMap.emplace(1, 0x00);
    for (int i = 0; i < 13; ++i) {
        m_codeMap.emplace(places[i].value, static_cast<unsigned char>(i + 2));
        m_decodeMap.emplace(static_cast<unsigned char>(i + 2), places[i].value);
        m_compressionCodes.push_back(places[i].value);
    }
}

int XFPTemplateRovip3Config::BuildDeCodeMap(XFPBitstreamModel& model)
{
    m_decodeMap.clear();
    const XFPFrameComponentModel* codes = model.GetComponent("Store Compress Frame", "Compression Codes", true);
    if (codes == nullptr) {
        Log("Bitstream missing eStoreCompressFrame.\n");
        return -1;
    }
    m_decodeMap.emplace(1, 0x00);
    for (int i = 0; i < 13; ++i)
        m_decodeMap.emplace(static_cast<unsigned char>(i + 2), codes->GetByte(i));
    return 0;
}

bool XFPTemplateRovip3Config::CreateStoreCompress(eCompress request, XFPBitstreamModel& model, bool recalcCRC)
{
    if (request == eCompressLeave)
        return false;
    bool recalculate = recalcCRC;
    if (request == eCompressOn) {
        XFPFrameModel* cr0 = nullptr;
        for (const auto& f : model.GetFrameModel()) {
            if (xfp::EqualsNoCase(f->FrameName(), "Control Register 0 Frame")) {
                cr0 = f.get();
                break;
            }
        }
        if (cr0 == nullptr) {
            Log("Failed to locate Control Register 0 frame.\n");
            return false;
        }
        const XFPFrameComponentModel* cr0Command = cr0->GetComponent("Command", false);
        recalculate = recalcCRC || (cr0Command != nullptr && (cr0Command->GetByte(0) & 0x80) == 0);
        XFPFrameModel* frame = model.GetFrame("Store Compress Frame");
        if (frame == nullptr)
            frame = model.CreateFrame("Store Compress Frame");
        if (recalculate)
            frame->SetCRCFactory(&m_crcCalculator);
        const unsigned char command = recalculate ? 0x40 : 0xC0;
        XFPFrameComponentModel* c = frame->GetComponent("Command", false);
        if (c == nullptr || c->GetByteSize() == 0)
            frame->GetComponent("Command", true)->SetDataBytes({command});
        else
            c->SetData(command, 0);
        XFPFrameComponentModel* info = frame->GetComponent("CommandInfo", false);
        if (info == nullptr)
            info = frame->CreateComponent("CommandInfo");
        if (info->GetByteSize() < 3)
            info->SetSize(3);
        for (int i = 0; i < 3; ++i)
            info->SetData(0x00, i);
        XFPFrameComponentModel* codes = frame->GetComponent("Compression Codes", false);
        if (codes == nullptr)
            codes = frame->CreateComponent("Compression Codes");
        if (codes->GetByteSize() < 13)
            codes->SetSize(13);
        for (int i = 0; i < 13; ++i)
            codes->SetData(i < static_cast<int>(m_compressionCodes.size()) ? m_compressionCodes[static_cast<std::size_t>(i)] : 0x00, i);
    } else {
        XFPFrameModel* frame = model.GetFrame("Store Compress Frame");
        if (frame == nullptr) {
            Log("Bitstream missing eStoreCompressFrame.\n");
            return false;
        }
        frame->SetNOOP();
    }
    if (recalculate && AutoCalculateCRC(model) < 0)
        return false;
    m_storeCompressSeen = true;
    return true;
}

int XFPTemplateRovip3Config::Compress(eCompress request, XFPBitstreamModel& model, bool recalcCRC)
{
    int result = 0;
    XFPFrameComponentModel* reg = CompressionRegister(request, model, result);
    if (reg == nullptr)
        return result;
    const bool compress = request == eCompressOn;
    xfp::FrameSnapshot snapshot(model);
    const float before = static_cast<float>(model.GetSize()) * 8.0f;
    if (compress) {
        int counts[256] = {};
        ForEachDataRow(model, [&counts](XFPFrameComponentModel& data) {
            for (unsigned char b : data.GetData())
                ++counts[b];
            return true;
        });
        BuildCodeMap(counts);
    } else if (BuildDeCodeMap(model) < 0) {
        return -1;
    }
    reg->SetBit(m_compressionBit, compress);
    const int bits = m_device->GetBitstreamColWidth();
    const bool coded = ForEachDataRow(model, [&](XFPFrameComponentModel& data) {
        if (compress) {
            data.CompressRovip3(m_codeMap, m_decodeMap);
            return true;
        }
        return data.DecompressRovip3(m_decodeMap, bits) == 0;
    });
    if (!coded) {
        Log("Invalid compressed data.\n");
        snapshot.Restore();
        return -1;
    }
    const int rc = FinishCompression(model, snapshot, compress, before, recalcCRC);
    if (rc < 0)
        return rc;
    if (!CreateStoreCompress(request, model, recalcCRC)) {
        Log("Failed to write store Compress frame.\n");
        snapshot.Restore();
        return -1;
    }
    return 0;
}

bool xfp::Rovip3CodeMaps(const XFPBitstreamModel& model, XFPTemplateRovip3Config::CodeMap& decode,
                         XFPTemplateRovip3Config::CodeMap& code)
{
    decode = {{1, 0x00}};
    code = {{0x00, 1}};
    const XFPFrameComponentModel* codes = model.GetComponent("Store Compress Frame", "Compression Codes", true);
    if (codes == nullptr)
        return false;
    for (int i = 0; i < 13; ++i) {
        decode.emplace(static_cast<unsigned char>(i + 2), codes->GetByte(i));
        code.emplace(codes->GetByte(i), static_cast<unsigned char>(i + 2));
    }
    return true;
}
