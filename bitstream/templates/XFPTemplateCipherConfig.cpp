/*
 * Parses, builds and encrypts the bitstreams of one template. Parsing goes byte by byte through
 * ProcessCommand, where two flags lead from the encrypted preamble over filler to the alignment
 * preamble and on to encrypted blocks, while a plain stream reaches the handlers registered in the
 * constructor. Encrypt edits the model, serialises it, encrypts the bytes with AES and lays them
 * out as GetModeLayout says. It then runs its own output through the parser, so the model ends up
 * holding the frames of the encrypted stream. Clear has to come before such a parse, because the
 * flags outlive the call that set them.
 */
#include "bitstream/templates/XFPTemplateCipherConfig.h"

#include "base/BObject.h"
#include "bitstream/CAES.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "devicedb/DeviceInfo.h"

// Each object wipes its own copy of the key. The declared destructor and copy operations leave the
// class without an implicit move, so moving an object copies the key and the source keeps its
// bytes until it is destroyed. A reference from getKey must not outlive the object.
CEncryptionKeyMode::~CEncryptionKeyMode()
{
    xfp::Wipe(m_key.data(), m_key.size());
}

// Adds 50 bytes in all: 16 of 0xFF, the fixed 15-byte block, three address bytes with the highest
// first, and 16 more of 0xFF. Address 0x012345 is written as 01 23 45.
void WriteJUMPCommand(std::vector<unsigned char>& image, int address)
{
    image.insert(image.end(), 16, 0xFF);
    const unsigned char block[] = {0xBD, 0xB3, 0xC4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0xFE, 0x00, 0x00, 0x00, 0x03};
    image.insert(image.end(), std::begin(block), std::end(block));
    // The casts to bytes drop everything above bit 23, so an address of 0x1000000 or more wraps
    // without any message.
    const auto a = static_cast<unsigned>(address);
    image.push_back(static_cast<unsigned char>(a >> 16));
    image.push_back(static_cast<unsigned char>(a >> 8));
    image.push_back(static_cast<unsigned char>(a));
    image.insert(image.end(), 16, 0xFF);
}

XFPTemplateCipherConfig::XFPTemplateCipherConfig(BLog& log, DeviceInfo& device) : XFPTemplateRovipConfig(log, device)
{
    m_templateType = "Rovip2 Template";
    m_compressionBit = 16;
    m_crcCommandForm = true;
    // The handlers are members of this class, so their pointers are cast to the handler type of
    // the base. As they are virtual, a derived class that overrides one is called through the same
    // entry without registering it again.
    SetCommandPair(0x7E, static_cast<CommandHandler>(&XFPTemplateCipherConfig::CreateJUMP));
    SetCommandPair(0x45, static_cast<CommandHandler>(&XFPTemplateCipherConfig::CreateStoreCRC32Unmasked));
    SetCommandPair(0x48, static_cast<CommandHandler>(&XFPTemplateCipherConfig::CreateStoreCRC32Masked));
    SetCommandPair(0x30, static_cast<CommandHandler>(&XFPTemplateCipherConfig::CreatePropagate));
    SetCommandPair(0x49, static_cast<CommandHandler>(&XFPTemplateCipherConfig::CreateSEDAddress));
}

void XFPTemplateCipherConfig::Clear()
{
    // Both flags must fall together with the base state. If one stayed set, the next stream would
    // be taken for filler or encrypted data from its first byte on.
    XFPTemplateRovipConfig::Clear();
    m_encryptedPreambleSeen = false;
    m_alignmentPreambleSeen = false;
}

bool XFPTemplateCipherConfig::IsEncrypted(const XFPBitstreamModel& model) const
{
    // Depends on the component name that CreateEncryptedPreamble passes to ReadHeaderPair; the two
    // strings must stay equal.
    return model.GetComponent("Header Frame", "Encrypted Preamble", true) != nullptr;
}

int XFPTemplateCipherConfig::Decrypt(XFPBitstreamModel&, const std::vector<unsigned char>&)
{
    Log("Decryption of encrypted bitstreams is not supported.\n");
    return -1;
}

// ----------------------------------------------------------------- parser

bool XFPTemplateCipherConfig::ProcessCommand(unsigned char command, XFPBitstreamModel& model)
{
    // Until a preamble of either kind has been seen, the byte decides what the stream is: 0xBA or
    // 0xBF starts an encrypted one, 0xBD a plain one, and anything else is kept as dummy. Both
    // encrypted start bytes are accepted here, whatever EncryptedPreambleByte returns for writing.
    if (!m_preambleFound && !m_encryptedPreambleSeen) {
        if (command == 0xBA || command == 0xBF)
            return CreateEncryptedPreamble(command, model);
        return command == 0xBD ? CreatePreamble(command, model) : CreateDummy(command, model);
    }
    // Once the encrypted preamble is seen, no byte reaches the command table again. Up to 0xBC all
    // bytes are filler, which also takes in the 0xBA 0xB3 of an expansion preamble; after the
    // alignment preamble, even a byte that equals a command code is block data.
    if (m_encryptedPreambleSeen) {
        if (m_alignmentPreambleSeen)
            return CreateEncryptedBlock(command, model);
        return command == 0xBC ? CreateAlignmentPreamble(command, model) : CreateFiller(command, model);
    }
    return DispatchCommand(command, model);
}

bool XFPTemplateCipherConfig::CreateEncryptedPreamble(unsigned char b, XFPBitstreamModel& model)
{
    // ProcessCommand does not come here twice in one parse; the check covers direct calls.
    if (m_encryptedPreambleSeen) {
        Log("Encrypted preamble already detected.\n");
        return false;
    }
    m_encryptedPreambleSeen = true;
    return ReadHeaderPair(model, "Encrypted Preamble", b);
}

bool XFPTemplateCipherConfig::CreateAlignmentPreamble(unsigned char b, XFPBitstreamModel& model)
{
    if (m_alignmentPreambleSeen) {
        Log("Alignment preamble already detected.\n");
        return false;
    }
    // From here on ProcessCommand sends the bytes to CreateEncryptedBlock. The second byte of the
    // pair, 0xB3 in what Encrypt writes, is therefore read here, or it would become the first byte
    // of block data.
    m_alignmentPreambleSeen = true;
    XFPFrameComponentModel* preamble = model.CreateComponent("Alignment Preamble Frame", "Alignment Preamble");
    preamble->AddData(b);
    return ReadBytes(*preamble, 1);
}

void XFPTemplateCipherConfig::AddToChunk(XFPBitstreamModel& model, const char* frame, unsigned char b)
{
    XFPFrameModel* f = model.GetFrame(frame);
    XFPFrameComponentModel* chunk = f != nullptr ? f->GetReverseComponent("Dummy") : nullptr;
    // A full chunk holds 24 bytes, so 60 filler bytes give chunks of 24, 24 and 12.
    if (chunk == nullptr || chunk->GetByteSize() > 23)
        chunk = model.CreateComponent(frame, "Dummy");
    chunk->AddData(b);
}

bool XFPTemplateCipherConfig::CreateFiller(unsigned char b, XFPBitstreamModel& model)
{
    AddToChunk(model, "Filler Frame", b);
    return true;
}

bool XFPTemplateCipherConfig::CreateEncryptedBlock(unsigned char b, XFPBitstreamModel& model)
{
    // A component takes up to 24 bytes, which is a unit of the parser and not of the cipher. With
    // a gap of 8 a cipher block and its gap also make 24 bytes, but with a gap of 0 the same 24
    // bytes span one and a half cipher blocks.
    XFPFrameComponentModel* data = model.CreateComponent("Encrypted Block", "Data");
    data->AddData(b);
    unsigned char next = 0;
    // The count is tested before the read, so the loop never takes a byte that belongs to the next
    // component. Running out of input just leaves a shorter last component and is no error.
    for (int i = 0; i < 23 && ReadNextByte(next); ++i)
        data->AddData(next);
    return true;
}

namespace {
using Kind = XFPTemplateFrameBase::FrameKind;
} // namespace

bool XFPTemplateCipherConfig::CreateJUMP(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"JUMP Frame", "JUMP Address", 4, nullptr, Kind::Other});
}

bool XFPTemplateCipherConfig::CreateStoreCRC32Unmasked(unsigned char command, XFPBitstreamModel& model)
{
    // Encrypt finds this frame by its name, and the fuse-data build uses the same frame and
    // component names, so parsed and built models can be treated alike.
    return CreateStandardFrame(command, model, {"Store CRC32 Unmasked Frame", "32-bit CRC", 4, nullptr, Kind::Other});
}

bool XFPTemplateCipherConfig::CreateStoreCRC32Masked(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Store CRC32 Masked Frame", "32-bit CRC", 4, nullptr, Kind::Other});
}

bool XFPTemplateCipherConfig::CreatePropagate(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Propagate Frame", "Propagate Data", 4, nullptr, Kind::Other});
}

bool XFPTemplateCipherConfig::CreateSEDAddress(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"SED Address Frame", "Propagate Data", 4, nullptr, Kind::Other});
}

// -------------------------------------------------------- fuse-data build

bool XFPTemplateCipherConfig::CreateWriteIncrementFrameFromSVFPlus(XFPBitstreamModel& model)
{
    // Names the frame base explicitly, so a version of this step in XFPTemplateRovipConfig would
    // be passed over.
    return XFPTemplateFrameBase::CreateWriteIncrementFrameFromSVFPlus(model);
}

bool XFPTemplateCipherConfig::CreateStoreCRC32UnmaskedFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    // The frame is eight bytes of 0xFF: one of command, three of command information and four in
    // place of the CRC. Encrypt later sets or clears bit 0 of the command by mode.
    XFPFrameModel* f = model.CreateFrame("Store CRC32 Unmasked Frame");
    f->CreateComponent("Command")->AddData(0xFF);
    for (int i = 0; i < 3; ++i)
        f->GetComponent("CommandInfo", true)->AddData(0xFF);
    for (int i = 0; i < 4; ++i)
        f->GetComponent("32-bit CRC", true)->AddData(0xFF);
    return true;
}

int XFPTemplateCipherConfig::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    // The steps run between the begin and finish calls. A step that fails ends the build with -1
    // before FinishFuseDataBuild is reached, so the model may then be partly filled.
    BeginFuseDataBuild(model, data);
    if (!RunSteps(model, StandardBuildSteps(
                             static_cast<BuildStep>(&XFPTemplateCipherConfig::CreateStoreCRC32UnmaskedFrameFromSVFPlus))))
        return -1;
    return FinishFuseDataBuild(model, true);
}

// ------------------------------------------------------------- encryption

XFPTemplateCipherConfig::ModeLayout XFPTemplateCipherConfig::GetModeLayout(eConfigMode mode) const
{
    // The values stand in the order of ModeLayout: gap, shift, filler, trailer, expansion. The
    // last one has an effect only where HasExpansionPreamble returns true, which it does not in
    // this class. A mode not listed gets no filler, gap or trailer, and a 0xFF byte in front of
    // the encrypted bytes.
    switch (mode) {
    case eConfigSPI:
    case eConfigSPIM:
    case eConfigMasterSerial: return {0, true, 3750, 26, 30};
    case eConfigMasterParallel: return {0, false, 30000, 200, 254};
    case eConfigSlaveParallel: return {64, false, 30000, 200, 254};
    case eConfigSlaveSerial:
    case eConfigJTAG: return {8, true, 3750, 26, 30};
    default: return {0, false, 0, 0, 0};
    }
}

int XFPTemplateCipherConfig::KeyMixSteps(const XFPBitstreamModel&) const
{
    // The model is not consulted here; it is a parameter so that an override can choose the steps
    // by the model's content.
    return xfp::KeyHandlerConstantsInUse().strongSteps;
}

bool XFPTemplateCipherConfig::EnableProgramDoneCRC(XFPBitstreamModel& model, XFPFrameModel** done)
{
    XFPFrameModel* frame = model.GetFrame("Program Done Frame");
    if (frame == nullptr) {
        Log("Bitstream is missing Program Done frame.\n");
        return false;
    }
    // A missing component is skipped and still counts as success; only a missing frame fails. The
    // output pointer is written on success alone.
    if (XFPFrameComponentModel* c = frame->GetComponent("Command", false))
        c->SetBit(0, false);
    if (XFPFrameComponentModel* info = frame->GetComponent("CommandInfo", false))
        info->SetBit(0, true);
    if (done != nullptr)
        *done = frame;
    return true;
}

bool XFPTemplateCipherConfig::RelocateFailed(const char* frame, const char* before) const
{
    Log(std::string("Failed to relocate ") + frame + " in front of " + before + ".\n");
    return false;
}

namespace {

// The serialised bytes of the model without its file header.
std::vector<unsigned char> Serialised(const XFPBitstreamModel& model)
{
    std::vector<unsigned char> bytes;
    model.ConvertModelToVector(bytes, false);
    return bytes;
}

void SetCommandBit(XFPBitstreamModel& model, const char* frame, bool on)
{
    // A missing frame is passed over silently. Encrypt relies on this for the Store CRC32 frame,
    // which it does not require, unlike the USERCODE frame.
    if (XFPFrameModel* f = model.GetFrame(frame)) {
        if (XFPFrameComponentModel* c = f->GetComponent("Command", false))
            c->SetBit(0, on);
    }
}

} // namespace

int XFPTemplateCipherConfig::PrepareSlaveParallel(XFPBitstreamModel& model)
{
    // Four bytes of 0xFF go in front of the header. They count in the length that the padding
    // below works with, so this has to come first.
    XFPFrameModel* dummy = model.CreateFrame("Dummy Frame");
    for (int i = 0; i < 4; ++i)
        dummy->GetComponent("Dummy", true)->AddData(0xFF);
    if (model.MoveFrame(dummy, model.GetFrame("Header Frame"), false) < 0) {
        RelocateFailed("Dummy Frame", "Header Frame");
        return -1;
    }
    // Takes the CRC out of command, data and terminator frames, and clears bit 0 of the command
    // information unless it is a NOOP. Only components are removed, so the frame list being walked
    // does not change.
    for (const auto& f : model.GetFrameModel()) {
        if (f->GetComponent("Command", false) != nullptr) {
            XFPFrameComponentModel* info = f->GetComponent("CommandInfo", false);
            if (info != nullptr && !info->IsNOOP())
                info->SetBit(0, false);
            f->RemoveComponent("CRC");
        } else if (f->GetComponent("Data", false) != nullptr || f->GetComponent("Terminator", false) != nullptr) {
            f->RemoveComponent("CRC");
        }
    }
    if (model.GetFrame("Usercode Frame") != nullptr) {
        XFPFrameModel* lastNoop = nullptr;
        auto length = [&model] { return model.GetSize() - static_cast<int>(model.GetVerbatimComment().size()); };
        // Adds one-byte NOOP frames until the length without the verbatim comment leaves 8 when
        // divided by 16. A length of 1003 needs 13 of them and becomes 1016, as 1016 - 24 is 62 *
        // 16. The second modulo keeps the remainder positive for lengths below 24.
        while (((length() - 24) % 16 + 16) % 16 != 0) {
            lastNoop = model.CreateFrame("NOOP Frame");
            lastNoop->CreateComponent("Command")->AddData(0xFF);
            if (model.MoveFrame(lastNoop, model.GetFrame("Usercode Frame"), false) < 0) {
                RelocateFailed("NOOP Frame", "Usercode Frame");
                return -1;
            }
        }
        // When the length already fitted, an empty NOOP frame is made to carry the 16 bytes added
        // next. Those are a whole block, so the remainder reached above stays as it is.
        if (lastNoop == nullptr) {
            lastNoop = model.CreateFrame("NOOP Frame");
            lastNoop->CreateComponent("Command");
            if (model.MoveFrame(lastNoop, model.GetFrame("Usercode Frame"), false) < 0) {
                RelocateFailed("NOOP Frame", "Usercode Frame");
                return -1;
            }
        }
        for (int i = 0; i < 16; ++i)
            lastNoop->GetComponent("Command", true)->AddData(0xFF);
    }
    if (IsCalculateCRC(model)) {
        XFPFrameModel* done = nullptr;
        if (!EnableProgramDoneCRC(model, &done))
            return -1;
        // The CRC component is filled up to a whole 16-byte block before the calculation, so the
        // CRC is worked out on a model of final size. With the remainder of 8 left by the NOOP
        // padding, this adds 8 bytes.
        XFPFrameComponentModel* crc = done->CreateComponent("CRC");
        while ((model.GetSize() - static_cast<int>(model.GetVerbatimComment().size())) % 16 != 0)
            crc->AddData(0xFF);
        if (AutoCalculateCRC(model) < 0)
            return -1;
    }
    return 0;
}

int XFPTemplateCipherConfig::Encrypt(XFPBitstreamModel& model, const std::vector<unsigned char>& key, eConfigMode mode)
{
    // These checks come before the snapshot and the first edit, so a refused model is left as it
    // was.
    if (IsEncrypted(model)) {
        Log("Bitstream is already encrypted.\n");
        return -1;
    }
    if (model.GetFrame("Usercode Frame") == nullptr) {
        Log("Bitstream is missing USERCODE frame.\n");
        return -1;
    }
    if (key.size() < 16) {
        Log("The encryption key must hold 16 bytes.\n");
        return -1;
    }
    if (model.GetFrame("Program Done Frame") == nullptr) {
        Log("Bitstream is missing Program Done frame.\n");
        return -1;
    }
    // The edits below work on the caller's own model. From here on a failure has to leave through
    // fail, which puts the frames back.
    xfp::FrameSnapshot snapshot(model);
    auto fail = [&snapshot] {
        snapshot.Restore();
        return -1;
    };
    SetCommandBit(model, "Usercode Frame", mode != eConfigSlaveParallel);
    SetCommandBit(model, "Store CRC32 Unmasked Frame", mode != eConfigSlaveParallel);
    model.GetFrame("Program Done Frame")->DisableCRC();
    if (model.MoveFrame(model.GetFrame("Program Security Frame"), model.GetFrame("Reset Address Frame"), true) < 0) {
        RelocateFailed("Program Security Frame", "Reset Address Frame");
        return fail();
    }
    if (PrepareCalculatedCRC(model) < 0)
        return fail();
    if (IsSecured(model))
        Secure(eSecureOn, model, false);

    // The user key is not given to AES directly; the 16 bytes that the handler yields after its
    // mixing steps are. This local copy has to be wiped on each way out from here.
    CKHandler handler(key);
    handler.begin(KeyMixSteps(model));
    unsigned char aesKey[16];
    std::copy(handler.getValue(), handler.getValue() + 16, aesKey);

    // The SLAVE_PARALLEL preparation changes the model; the bytes are then
    // taken again, so that nothing of it is left out of the blocks.
    if (mode == eConfigSlaveParallel && PreparesSlaveParallel() && PrepareSlaveParallel(model) < 0) {
        xfp::Wipe(aesKey, sizeof aesKey);
        return fail();
    }
    std::vector<unsigned char> plain = Serialised(model);
    // AES works on whole 16-byte blocks, so a last partial one is filled with 0xFF: 1003 bytes
    // become 1008.
    while (plain.size() % 16 != 0)
        plain.push_back(0xFF);

    const ModeLayout layout = GetModeLayout(mode);
    // For SPI this gives FF FF BA B3, then 3750 bytes of 0xFF, then BC B3. ProcessCommand looks
    // for the same marker bytes, so the two must change together.
    std::vector<unsigned char> stream = {0xFF, 0xFF, EncryptedPreambleByte(), 0xB3};
    stream.insert(stream.end(), static_cast<std::size_t>(layout.filler), 0xFF);
    if (HasExpansionPreamble()) {
        stream.insert(stream.end(), {0xBA, 0xB3});
        stream.insert(stream.end(), static_cast<std::size_t>(layout.expansion), 0xFF);
    }
    stream.insert(stream.end(), {0xBC, 0xB3});

    std::vector<unsigned char> cipher;
    // Room for the blocks, their gaps and two spare bytes: 160 plain bytes for JTAG are 10 blocks
    // and give 160 + 80 + 2 = 242.
    cipher.reserve(plain.size() + plain.size() / 16 * static_cast<std::size_t>(layout.blockGap) + 2);
    CAES aes;
    // Each block is encrypted separately with the same key, with no chaining between blocks. The
    // gap bytes after it are added unencrypted.
    for (std::size_t i = 0; i < plain.size(); i += 16) {
        unsigned char block[16];
        aes.encrypt(aesKey, plain.data() + i, block);
        cipher.insert(cipher.end(), block, block + 16);
        cipher.insert(cipher.end(), static_cast<std::size_t>(layout.blockGap), 0xFF);
    }
    xfp::Wipe(aesKey, sizeof aesKey);
    xfp::Wipe(plain.data(), plain.size());
    // Done once over the finished run, gaps included, so either way the first cipher block no
    // longer starts on the byte right after the alignment preamble.
    if (layout.shift)
        BObject::PushBitLeft(true, cipher);
    else
        cipher.insert(cipher.begin(), 0xFF);
    stream.insert(stream.end(), cipher.begin(), cipher.end());
    stream.insert(stream.end(), static_cast<std::size_t>(layout.trailer), 0xFF);

    // The parser may still hold the state of an earlier stream, and ProcessCommand would then
    // misread the preamble of this one.
    Clear();
    // Parsing into a separate model keeps the caller's frames in place until the whole stream has
    // been accepted. The replaced model then counts as encrypted, so a second Encrypt on it is
    // refused.
    XFPBitstreamModel encrypted;
    if (BuildModel(encrypted, stream) < 0)
        return fail();
    model.ReplaceFrames(encrypted);
    return 0;
}
