#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xfp {

// What the embedded-bitstream generator and its script statements use of a
// bitstream model: its frames in order with their names, fuse-data indexes
// and bytes, named components, and the two changes the generator makes to
// the model it is given. The generator reads the frames only through this
// view; the bitstream model provides it.
class EmbeddedModel {
public:
    virtual ~EmbeddedModel() = default;

    virtual int GetFrameCount() const = 0;
    virtual std::string GetFrameName(int frame) const = 0;
    // The fuse-data frame index; negative for a frame without one.
    virtual int GetFrameIndex(int frame) const = 0;
    // Appends the bytes of every component of the frame, in order.
    virtual void AppendFrameBytes(int frame, std::vector<unsigned char>& out) const = 0;
    // The first frame of that name (compared without regard to case); -1.
    virtual int FindFrame(const std::string& name) const = 0;
    // The bytes of the frame's first component of that name (compared
    // without regard to case); false when there is none.
    virtual bool GetComponentBytes(int frame, const std::string& component, std::vector<unsigned char>& out) const = 0;

    virtual bool IsEncrypted() const = 0;
    // Sets every byte of the "Encrypted Preamble" component of the "Header
    // Frame" to 0xFF, when the model has one.
    virtual void BlankEncryptedPreamble() = 0;
    // Adds a frame "Read Increment Frame" (component "Command" holding 0x01,
    // component "CommandInfo" holding the three bytes of commandInfo, most
    // significant first) directly in front of the "Padding Frame"; false,
    // changing nothing, when the model has no "Control Register 0 Frame".
    virtual bool AddReadIncrementFrame(uint32_t commandInfo) = 0;
};

} // namespace xfp
