// The embedded-bitstream generator over bitstream models: the generator's
// view of a model, over a copy of the caller's model.
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <unordered_map>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/embedded/EmbeddedModel.h"
#include "bitstream/scripts/XfpCodec.h"

namespace {

std::string Lower(const std::string& text)
{
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// A bitstream model seen by the generator. The first frame of a name is
// found through an index, since scripts ask for frames inside loops.
class ModelView final : public xfp::EmbeddedModel {
public:
    explicit ModelView(XFPBitstreamModel& model) : m_model(model) {}

    int GetFrameCount() const override { return m_model.GetFrameCount(); }
    std::string GetFrameName(int frame) const override { return m_model.GetFrame(frame)->GetFrameName(); }
    int GetFrameIndex(int frame) const override { return m_model.GetFrame(frame)->GetFrameIndex(); }
    void AppendFrameBytes(int frame, std::vector<unsigned char>& out) const override
    {
        for (const auto& component : m_model.GetFrame(frame)->GetComponentModel())
            out.insert(out.end(), component->GetData().begin(), component->GetData().end());
    }
    int FindFrame(const std::string& name) const override
    {
        if (!m_firstOfName) {
            m_firstOfName.emplace();
            for (int i = 0; i < m_model.GetFrameCount(); ++i)
                m_firstOfName->emplace(Lower(m_model.GetFrame(i)->FrameName()), i);
        }
        const auto it = m_firstOfName->find(Lower(name));
        return it == m_firstOfName->end() ? -1 : it->second;
    }
    bool GetComponentBytes(int frame, const std::string& component, std::vector<unsigned char>& out) const override
    {
        const XFPFrameModel& f = *m_model.GetFrame(frame);
        const XFPFrameComponentModel* c = f.GetComponent(component.c_str());
        if (c == nullptr)
            return false;
        out = c->GetData();
        return true;
    }
    bool IsEncrypted() const override { return m_model.IsEncrypted(); }
    void BlankEncryptedPreamble() override
    {
        const int header = FindFrame("Header Frame");
        if (header < 0)
            return;
        XFPFrameComponentModel* preamble = m_model.GetFrame(header)->GetComponent("Encrypted Preamble", false);
        if (preamble != nullptr)
            preamble->SetDataBytes(std::vector<unsigned char>(preamble->GetData().size(), 0xFF));
    }
    bool AddReadIncrementFrame(uint32_t commandInfo) override
    {
        if (FindFrame("Control Register 0 Frame") < 0)
            return false;
        const int padding = FindFrame("Padding Frame");
        const XFPFrameModel* before = padding >= 0 ? m_model.GetFrame(padding) : nullptr;
        XFPFrameModel* frame = m_model.CreateFrame("Read Increment Frame");
        frame->CreateComponent("Command")->SetDataBytes({0x01});
        frame->GetComponent("CommandInfo", true)
            ->SetDataBytes({static_cast<unsigned char>(commandInfo >> 16), static_cast<unsigned char>(commandInfo >> 8),
                            static_cast<unsigned char>(commandInfo)});
        // Without a padding frame the new frame stays the last one.
        if (before != nullptr)
            m_model.MoveFrame(frame, before, false);
        m_firstOfName.reset();
        return true;
    }

private:
    XFPBitstreamModel& m_model;
    mutable std::optional<std::unordered_map<std::string, int>> m_firstOfName;
};

} // namespace

int XfpCodec::GenerateEmbeddedBitstream(XFPBitstreamModel& model, const char* fileName, bool comments,
                                        const char* format, const char* createdBy, bool keepBitOrder,
                                        const char* deviceName, const std::vector<bool>& pinLevels, bool flash,
                                        bool xflash, int operation, XFPBitstreamModel* verifyModel,
                                        XFPBitstreamModel* maskModel, const char* version, bool compress)
{
    // The generator changes the models it is given (the encrypted preamble,
    // the read-increment frame): it gets copies. Only operation 6 reads the
    // verify model.
    XFPBitstreamModel current(model);
    ModelView currentView(current);
    std::unique_ptr<XFPBitstreamModel> verify, mask;
    std::unique_ptr<ModelView> verifyView, maskView;
    if (verifyModel != nullptr && operation == 6) {
        verify = std::make_unique<XFPBitstreamModel>(*verifyModel);
        verifyView = std::make_unique<ModelView>(*verify);
    }
    if (maskModel != nullptr) {
        mask = std::make_unique<XFPBitstreamModel>(*maskModel);
        maskView = std::make_unique<ModelView>(*mask);
    }
    return GenerateEmbeddedBitstream(currentView, fileName, comments, format, createdBy, keepBitOrder, deviceName,
                                     pinLevels, flash, xflash, operation, verifyView.get(), maskView.get(), version,
                                     compress);
}
