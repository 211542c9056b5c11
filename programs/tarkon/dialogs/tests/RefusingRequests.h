/*
 * Answers each dialog request at once as if nothing had been entered: an empty optional where a
 * value is asked for, false with the caller's fields left unchanged where they would be edited in
 * place. Key requests go through the RefusingKeys member. Neither type records anything, so the
 * number and order of calls make no difference.
 */
#pragma once

#include <optional>
#include <string>

#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/shell/data/KeyEntries.h"

namespace dialogstest {

// Every request of the device dialogs refused: the screens and benchmarks
// that use it open no other window.
struct RefusingKeys : tarkon::KeyDialogs {
    std::optional<int> EraseFeatureRowOptions(const std::string&) override { return std::nullopt; }
    std::optional<tarkon::ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<tarkon::EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
};

struct RefusingRequests : dialogs::DeviceInfoRequests {
    std::optional<std::string> ChooseFile(const dialogs::FileRequest&) override { return std::nullopt; }
    std::optional<dialogs::DevicePick> SelectDevice(const DeviceList&, const dialogs::DevicePick&) override
    {
        return std::nullopt;
    }
    bool AdvancedDeviceInfo(dialogs::AdvancedDeviceFields&) override { return false; }
    bool EditIoVector(dialogs::IoVectorEdit&) override { return false; }
    // Hands out the member itself, so the reference is good only while this object lives.
    tarkon::KeyDialogs& Keys() override { return keys; }
    bool UserFlashOptions(dialogs::UserFlashFields&) override { return false; }
    void ShowKelmixOptions(dialogs::KelmixSheet&) override {}
    // Stays false even after ShowKelmixOptions, which opens nothing.
    bool KelmixOptionsOpen() const override { return false; }
    void CloseKelmixOptions() override {}
    bool DelayOption(unsigned long&) override { return false; }
    bool FlashSetup(dialogs::FlashSetupKind, dialogs::FlashSetupFields&) override { return false; }
    RefusingKeys keys;
};

} // namespace dialogstest
