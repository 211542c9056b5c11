#pragma once

#include <vector>

#include "bitstream/XFPTypes.h"
#include "bitstream/templates/XFPTemplateRovipConfig.h"

// A key and the configuration mode of an encrypted output.
class CEncryptionKeyMode {
public:
    CEncryptionKeyMode(const std::vector<unsigned char>& key, eConfigMode mode) : m_key(key), m_mode(mode) {}
    CEncryptionKeyMode(const CEncryptionKeyMode&) = default;
    CEncryptionKeyMode& operator=(const CEncryptionKeyMode&) = default;
    virtual ~CEncryptionKeyMode();

    const std::vector<unsigned char>& getKey() const { return m_key; }
    eConfigMode getConfigMode() const { return m_mode; }

private:
    std::vector<unsigned char> m_key;
    eConfigMode m_mode;
};

// Appends the JUMP block of an SPI flash image that sends the configuring
// device to the 24-bit address.
void WriteJUMPCommand(std::vector<unsigned char>& image, int address);

// The "Program" template of "Rovip2 Template": the Rovip format with the
// compression bit 16, the clock-divider code in bits 17 to 22, SPI flash
// size codes 0 to 2, the commands JUMP, Store CRC32, Propagate and SED
// Address, and AES-128 encryption of the whole bitstream by configuration
// mode, with the parsing of encrypted bitstreams back into frames.
class XFPTemplateCipherConfig : public XFPTemplateRovipConfig {
public:
    XFPTemplateCipherConfig(BLog& log, DeviceInfo& device);

    using XFPTemplateRovipConfig::BuildModel;
    void Clear() override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    bool IsEncrypted(const XFPBitstreamModel& model) const override;
    int Encrypt(XFPBitstreamModel& model, const std::vector<unsigned char>& key, eConfigMode mode) override;
    int Decrypt(XFPBitstreamModel& model, const std::vector<unsigned char>& key) override;
    bool ProcessCommand(unsigned char command, XFPBitstreamModel& model) override;
    bool CreateWriteIncrementFrameFromSVFPlus(XFPBitstreamModel& model) override;

    virtual bool CreateEncryptedPreamble(unsigned char b, XFPBitstreamModel& model);
    virtual bool CreateAlignmentPreamble(unsigned char b, XFPBitstreamModel& model);
    virtual bool CreateFiller(unsigned char b, XFPBitstreamModel& model);
    virtual bool CreateEncryptedBlock(unsigned char b, XFPBitstreamModel& model);
    virtual bool CreateJUMP(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateStoreCRC32Unmasked(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateStoreCRC32Masked(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreatePropagate(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateSEDAddress(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateStoreCRC32UnmaskedFrameFromSVFPlus(XFPBitstreamModel& model);

    // The layout of an encrypted bitstream in one configuration mode.
    struct ModeLayout {
        int blockGap;   // 0xFF bytes after each encrypted block
        bool shift;     // the encrypted bytes move one bit (else 0xFF in front)
        int filler;     // 0xFF bytes after the encrypted preamble
        int trailer;    // 0xFF bytes at the end
        int expansion;  // 0xFF bytes after the expansion preamble
    };
    virtual ModeLayout GetModeLayout(eConfigMode mode) const;

protected:
    int DividerBit() const override { return 17; }
    int MaxFlashSizeCode() const override { return 2; }
    // The first byte of the encrypted preamble, and whether the layout has
    // an expansion preamble.
    virtual unsigned char EncryptedPreambleByte() const { return 0xBA; }
    virtual bool HasExpansionPreamble() const { return false; }
    // Whether SLAVE_PARALLEL encryption first adds the idle bytes that
    // loading needs around the blocks.
    virtual bool PreparesSlaveParallel() const { return true; }
    // The steps of the key mixing for this model.
    virtual int KeyMixSteps(const XFPBitstreamModel& model) const;
    // The family's changes for the calculate-CRC option before encryption.
    virtual int PrepareCalculatedCRC(XFPBitstreamModel&) { return 0; }
    // Adds the byte to the last chunk component of the last frame of that
    // name, starting a new frame once a chunk holds 24 bytes.
    void AddToChunk(XFPBitstreamModel& model, const char* frame, unsigned char b);
    // Makes the model ready to serialise for SLAVE_PARALLEL loading.
    int PrepareSlaveParallel(XFPBitstreamModel& model);
    bool RelocateFailed(const char* frame, const char* before) const;
    // The "Program Done Frame" again with its CRC: bit 0 of its command
    // cleared, bit 0 of its command information set; false after the message
    // when the model has none.
    bool EnableProgramDoneCRC(XFPBitstreamModel& model, XFPFrameModel** done = nullptr);

    bool m_encryptedPreambleSeen = false;
    bool m_alignmentPreambleSeen = false;
};
