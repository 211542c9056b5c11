#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPTypes.h"

class DeviceInfo;
class SvpData;
class XFPTemplate;

// One FPGA bitstream in memory: the header comment of its file (as text and
// byte for byte), an ordered list of frames it owns, the device record and
// the operation ("Program", "Read" or "Read_Mask") it is for, a log, and the
// family template that knows how the family's bitstreams are built,
// compressed, secured, encrypted and CRC-protected. The model keeps its
// frames in order, finds frames and components by name (without regard to
// case; of several frames of one name the last), measures and serialises
// the bitstream, turns it into fuse data and forwards every family-specific
// operation to its template.
class XFPBitstreamModel {
public:
    using FrameList = std::vector<std::unique_ptr<XFPFrameModel>>;

    XFPBitstreamModel();
    XFPBitstreamModel(const XFPBitstreamModel& other);
    XFPBitstreamModel& operator=(const XFPBitstreamModel& other);
    virtual ~XFPBitstreamModel();

    void SetComment(const char* comment) { m_comment = comment != nullptr ? comment : ""; }
    const char* GetComment() const { return m_comment.c_str(); }
    void SetVerbatimComment(const std::vector<unsigned char>& bytes) { m_verbatim = bytes; }
    const std::vector<unsigned char>& GetVerbatimComment() const { return m_verbatim; }
    void ClearVerbatimComment() { m_verbatim.clear(); }
    void SetDevice(DeviceInfo* device) { m_device = device; }
    DeviceInfo* GetDevice() const { return m_device; }
    void SetOperation(const char* operation) { m_operation = operation != nullptr ? operation : ""; }
    const char* GetOperation() const { return m_operation.c_str(); }
    // Binds the log to the file (append mode); null is ignored.
    void SetLogFileName(const char* name);
    const char* GetLogFileName() const { return m_log.GetLogFilename(); }
    BLog& GetLogFile() { return m_log; }

    // Replaces the template by one for the device's family and the
    // operation; null without a device or when the family has none.
    XFPTemplate* CreateModelTemplate();
    XFPTemplate* GetModelTemplate() const { return m_template.get(); }
    const char* GetTemplateType() const;
    void SetRovip3Hashing(bool on) { m_rovip3Hashing = on; }
    bool GetRovip3Hashing() const { return m_rovip3Hashing; }
    void SetCRCErrorOption(bool on) { m_crcErrorOption = on; }
    bool GetCRCErrorOption() const { return m_crcErrorOption; }

    // Frames.
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    XFPFrameModel* GetFrame(int i) const;
    XFPFrameModel* GetFrame(int i) { return static_cast<const XFPBitstreamModel&>(*this).GetFrame(i); }
    const FrameList& GetFrameModel() const { return m_frames; }
    // Appends deep copies of the frames, after destroying the own ones with
    // replace.
    void SetFrameModel(const FrameList& frames, bool replace);
    // The last frame of that name, or null.
    XFPFrameModel* GetFrame(const char* name);
    const XFPFrameModel* GetFrame(const char* name) const;
    // A new frame at the end; a "Data Frame" takes the next fuse-data index.
    XFPFrameModel* CreateFrame(const char* name);
    // A new frame named frame at the end, with a new component in it.
    XFPFrameComponentModel* CreateComponent(const char* frame, const char* component);
    // The first component of that name in the first (or, fromEnd, the
    // last) frame of that name.
    XFPFrameComponentModel* GetComponent(const char* frame, const char* component, bool fromEnd);
    const XFPFrameComponentModel* GetComponent(const char* frame, const char* component, bool fromEnd) const;
    // The first "Data Frame" / "Compress Frame" with that index.
    XFPFrameModel* GetFuseDataFrame(int i) const;
    XFPFrameModel* GetCompressFuseDataFrame(int i) const;
    void SetFuseDataFrameCount(int count) { m_fuseDataFrameCount = count; }
    int GetFuseDataFrameCount() const { return m_fuseDataFrameCount; }
    // Takes the frame out of the list; the caller owns it afterwards.
    int DeleteFrame(XFPFrameModel* frame, bool recalculate);
    // Puts frame directly in front of before; -1 (nothing changed) when
    // either is not in the list.
    int MoveFrame(XFPFrameModel* frame, const XFPFrameModel* before, bool recalculate);
    // Destroys every frame, empties the comment and the fuse-data count.
    void Clear();

    // Sizes and bytes.
    int GetSize() const;
    void ConvertModelToVector(std::vector<char>& out, bool withComment) const;
    void ConvertModelToVector(std::vector<unsigned char>& out, bool withComment) const;
    unsigned short CalculateCRC() const;
    static void Serialize(std::vector<char>& bits);
    static void Serialize(std::vector<unsigned char>& bits);
    static void Octalize(std::vector<char>& bits);
    static void Octalize(std::vector<unsigned char>& bits);

    // The template's operations.
    int Compress(eCompress request, bool recalculateCRC);
    void Secure(eSecure request, bool recalculateCRC);
    void VerifyID(eIgnoreID request, bool recalculateCRC);
    int AutoCalculateCRC();
    int SetSPIFlashSize(int size, bool recalculateCRC);
    int SetBitstreamFrequency(const char* frequency, bool recalculateCRC);
    void GetFrequency(std::string& out) const;
    bool IsIDIgnored() const;
    bool IsSecured() const;
    bool IsCalculateCRC() const;
    void SetCalculateCRC(bool on);
    bool IsCompressed() const;
    bool IsEncrypted() const;
    int Encrypt(const std::vector<unsigned char>& key, eConfigMode mode);
    int Decrypt(const std::vector<unsigned char>& key);

    // Fuse data of the model's tagged components (or, for the Juvo2
    // family, of its configuration layout).
    bool GetSvpData(SvpData& out);
    bool GetJuvo2_SRAM_SvpData(SvpData& out);
    bool SetAllSVFPlusTag(const char* tag, bool flip);

    // Library use: the frames of built (made by this model's template) take
    // the place of this model's frames, with its fuse-data count.
    void ReplaceFrames(XFPBitstreamModel& built);
    // A frame changed its name or index (called by the frame).
    void InvalidateFrameIndex() const { m_indexValid = false; }

protected:
    static void ArrangePaddingBits(std::vector<unsigned char>& bytes, int n);

private:
    struct FrameIndex {
        std::unordered_map<std::string, std::vector<std::size_t>> byName; // lower-case names
        std::unordered_map<int, std::size_t> dataFrames;
        std::unordered_map<int, std::size_t> compressFrames;
    };

    void CopyFrom(const XFPBitstreamModel& other);
    void Adopt(XFPFrameModel& frame);
    const FrameIndex& Index() const;
    void IndexAppended(std::size_t position) const;
    long FindFrame(const char* name, bool last) const;
    // Decompression, comment and security of both conversions.
    bool StartConversion(SvpData& out, bool decompress);
    bool TagConversion(SvpData& out) const;
    bool Juvo2Conversion(SvpData& out);

    std::string m_comment;
    std::string m_operation;
    FrameList m_frames;
    int m_fuseDataFrameCount = 0;
    DeviceInfo* m_device = nullptr;
    std::vector<unsigned char> m_verbatim;
    std::unique_ptr<XFPTemplate> m_template;
    BLog m_log;
    bool m_rovip3Hashing = false;
    bool m_crcErrorOption = false;

    mutable FrameIndex m_index;
    mutable bool m_indexValid = true;
};
