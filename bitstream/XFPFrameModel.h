#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class XFPBitstreamModel;
class XFPCRCFactory;

// One named bit field of a bitstream frame. Bit 0 is the most significant
// bit of data byte 0, bit 8 the most significant bit of byte 1, and so on.
// A component may feed a running CRC (borrowed) with every byte appended,
// and carries the name of the fuse-data field it stands for.
class XFPFrameComponentModel {
public:
    using CodeMap = std::map<unsigned char, unsigned char>;

    explicit XFPFrameComponentModel(const char* name);
    XFPFrameComponentModel(const XFPFrameComponentModel& other);
    XFPFrameComponentModel& operator=(const XFPFrameComponentModel&) = delete;
    virtual ~XFPFrameComponentModel();

    void SetComponentName(const char* name) { m_name = name != nullptr ? name : ""; }
    const char* GetComponentName() const { return m_name.c_str(); }

    // Feeds the byte to the CRC calculator (when one is attached), then
    // appends it.
    void AddData(unsigned char b);
    // Overwrites byte i; ignored beyond the size.
    void SetData(unsigned char b, int i);
    // Byte i, 0 beyond the size.
    unsigned char GetByte(int i) const;
    const std::vector<unsigned char>& GetData() const { return m_data; }
    // Replaces the data without feeding the CRC calculator.
    void SetDataBytes(std::vector<unsigned char> bytes) { m_data = std::move(bytes); }
    void ClearData() { m_data.clear(); }
    // n bytes of 0x00.
    void SetSize(int n);
    int GetByteSize() const { return static_cast<int>(m_data.size()); }
    int GetBitSize() const { return GetByteSize() * 8; }

    // True when every byte is 0xFF (also for no data).
    bool IsNOOP() const;
    void SetNOOP();

    bool IsBitSet(int n) const;
    bool GetBit(int n) const { return IsBitSet(n); }
    void SetBit(int n, bool value);
    // Bits first..last take the bits of value, bit first its least
    // significant bit; nothing changes unless 0 <= first and last is below
    // the bit size.
    void SetBitRange(int first, int last, int value);
    // The bits read as a number, most significant first, from bit 1 when
    // skipFirst is set.
    void ToInt(int& out, bool skipFirst) const;
    // The bit string moves n places towards its end, n copies of fill enter
    // at bit 0.
    void RightShift(int n, bool fill);

    const char* GetDataAsASCIIHex();
    const char* GetDataAsASCIIBinary();

    // One of the seventeen fuse-data field names (exact case); false, with
    // nothing changed, for any other text.
    bool SetSVFPlusTag(const char* tag, bool flip);
    const char* GetSVFPlusTag() const { return m_tag; }
    bool GetSVFPlusFlip() const { return m_flip; }
    void AddCRCFactory(XFPCRCFactory* crc) { m_crc = crc; }
    XFPCRCFactory* GetCRCFactory() const { return m_crc; }

    // Zero suppression: groups of eight bytes as a flag byte and the non-zero
    // bytes, widened to 24 bytes. Decompress takes the bit count before
    // compression; 0, or -1 (data unchanged) for a stream that ends short.
    void Compress();
    int Decompress(int bits);
    // The nibble codec of the encrypting families.
    void CompressRovip3(CodeMap codeMap, CodeMap decodeMap);
    int DecompressRovip3(CodeMap decodeMap, int bits);
    // The bit-prefix codec of the Juvo2 family.
    void CompressJuvo2(CodeMap codeMap, CodeMap decodeMap);
    int DecompressJuvo2(CodeMap decodeMap, int bits);

private:
    // A model may hold hundreds of thousands of components: the text buffer
    // exists only once a text was asked for, the tag points at its name in
    // the table of tags.
    std::unique_ptr<std::string> m_text;
    std::string m_name;
    std::vector<unsigned char> m_data;
    const char* m_tag = nullptr;
    bool m_flip = false;
    XFPCRCFactory* m_crc = nullptr;
};

// One named frame of a bitstream: an ordered list of components it owns,
// a fuse-data frame index (-1 for none), the model it belongs to and the
// CRC calculator it hands to its components (both borrowed).
class XFPFrameModel {
public:
    using ComponentList = std::vector<std::unique_ptr<XFPFrameComponentModel>>;

    XFPFrameModel(const char* name, const XFPBitstreamModel* parent);
    XFPFrameModel(const char* name, int index, const XFPBitstreamModel* parent);
    XFPFrameModel(const XFPFrameModel& other);
    XFPFrameModel& operator=(const XFPFrameModel&) = delete;
    virtual ~XFPFrameModel();

    void SetFrameName(const char* name);
    const char* GetFrameName() const { return m_name.c_str(); }
    const std::string& FrameName() const { return m_name; }

    // Deletes the own components, then appends deep copies of these.
    void SetComponentModel(const ComponentList& components);
    const ComponentList& GetComponentModel() const { return m_components; }
    int GetComponentCount() const { return static_cast<int>(m_components.size()); }
    XFPFrameComponentModel* GetComponent(int i);
    const XFPFrameComponentModel* GetComponent(int i) const;
    // The first component of that name (any case); with create, a new one
    // when there is none.
    XFPFrameComponentModel* GetComponent(const char* name, bool create);
    const XFPFrameComponentModel* GetComponent(const char* name) const;
    XFPFrameComponentModel* GetReverseComponent(const char* name);
    XFPFrameComponentModel* CreateComponent(const char* name);
    void RemoveComponent(const char* name);

    void SetFrameIndex(int index);
    int GetFrameIndex() const { return m_index; }
    void SetParent(const XFPBitstreamModel* parent) { m_parent = parent; }
    const XFPBitstreamModel* GetParent() const { return m_parent; }

    int GetByteSize() const;
    bool IsNOOP() const;
    void SetNOOP();
    // The XOR of every data byte in front of the first "Checksum" component
    // replaces that component's bytes; nothing without one.
    void AutoCalculateChecksum8();
    void SetCRCFactory(XFPCRCFactory* crc);
    XFPCRCFactory* GetCRCFactory() const { return m_crc; }
    // Marks the frame's command as one without a CRC and removes the CRC.
    void DisableCRC();

private:
    std::string m_name;
    ComponentList m_components;
    int m_index = -1;
    const XFPBitstreamModel* m_parent = nullptr;
    XFPCRCFactory* m_crc = nullptr;
};
