// Device and feeder capabilities, and ICAP_YRESOLUTION through the handler of ICAP_XRESOLUTION.
#include "caps/capability_support.h"
#include "caps/handlers.h"
#include "caps/option_values.h"

namespace caps {
namespace {

// The resolution handed to imageParams by address; the size is divided by the value found there
// afterwards. 1700 pixels at 200 dpi give 8.5 inches.
constexpr std::int32_t kPhysicalSizeDpi = 200;
// Answered when there is no scanner object, when imageParams fails or when the resolution comes
// back as 0.
constexpr float kPhysicalSizeWithoutParams = 10.0f;
// The host program that reads CAP_DOUBLEFEEDDETECTION as a Bool (doubleCheckMode 2).
constexpr std::int32_t kDoubleCheckBoolMode = 2;

// Serves width and height, which differ only in the pixel count taken from the same parameters.
// The answer carries the type of the application's capability, so one body fits both ids.
Result physicalSize(CapabilityHost& host, Msg msg, Capability& data, bool width) {
    if (!isGetMessage(msg)) return badOperation();
    float size = kPhysicalSizeWithoutParams;
    if (vlsane::ScannerInterface* scanner = host.scanner()) {
        std::int32_t dpi = kPhysicalSizeDpi;
        vlsane::ImageParams params{};
        // A resolution of 0 gives no size: the size without parameters stands.
        if (scanner->imageParams(&params, nullptr, &dpi) && dpi != 0) {
            const float pixels = static_cast<float>(width ? params.pixelsPerLine : params.lines);
            size = pixels / static_cast<float>(dpi);
        }
    }
    return answer(data, Twpp::createOneValue(data.type(), Twpp::Fix32(size)));
}

// One 16-bit item: a OneValue's, or an Enumeration's at CurrentIndex; other containers refused.
Twpp::UInt16 readSixteenBitItem(Capability& data) {
    return Twpp::readUInt16ConstantValue(data);
}

} // namespace

// CAP_DEVICEONLINE: the scanner object's answer, else the driver's export, else FALSE.
Result onDeviceOnlineCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    if (!isGetMessage(msg)) return badOperation();
    bool online = false;
    if (vlsane::ScannerInterface* scanner = host.scanner()) {
        online = scanner->isOnline();
    } else {
        // Filled in by the host along with its answer. The answer counts only when bound is true,
        // so without the driver's export the device reads as offline.
        bool bound = false;
        const bool answer = host.scannerOnline(bound);
        online = bound && answer;
    }
    return answer(data, Twpp::createOneValue(Twpp::CapType::DeviceOnline, Twpp::Bool(online)));
}

// CAP_FEEDERLOADED: the driver is asked before the message is looked at.
Result onFeederLoadedCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    vlsane::ScannerInterface* scanner = host.scanner();
    const bool loaded = scanner && scanner->isFeederLoaded();
    if (!isGetMessage(msg)) return badOperation();
    return answer(data, Twpp::createOneValue(Twpp::CapType::FeederLoaded, Twpp::Bool(loaded)));
}

// CAP_INDICATORS: without a container the whole list, with one the current value.
Result onIndicatorsCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    std::atomic<bool>& indicators = host.fields().indicators;
    if (msg == Msg::Set) {
        indicators = static_cast<bool>(Twpp::readBoolValue(data));
        logText(host, 1, indicators ? L"Set show indicator: true\r\n" : L"Set show indicator: false\r\n");
        return success();
    }
    if (!isGetMessage(msg) && msg != Msg::Reset) return badOperation();
    // Has to be taken before the answer goes into data; afterwards the test could not tell what
    // the application sent.
    const bool hadContainer = data.container() != nullptr;
    Capability built = hadContainer ? Twpp::createOneValue(Twpp::CapType::Indicators, Twpp::Bool(indicators))
                                    : boolEnumeration(cap, indicators, true);
    if (msg == Msg::Reset) return answerKeepingAppContainer(data, std::move(built));
    return answer(data, std::move(built));
}

Result onCustomDsDataCap(CapabilityHost&, std::uint16_t, Msg msg, Capability& data) {
    if (!isGetMessage(msg)) return badOperation();
    return answer(data, Twpp::createOneValue(Twpp::CapType::CustomDsData, Twpp::Bool(true)));
}

Result onAutoScanCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    vlsane::ScannerInterface* scanner = host.scanner();
    const std::int32_t option = scanner ? scanner->autoScanOptionId() : 0;
    // A copy of the driver's switch: Get and GetCurrent refresh it, and Set and Reset change it
    // once the driver has accepted.
    std::uint16_t& autoScan = host.fields().autoScan;
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent: {
        const bool on = elementOr(collectOption<bool>(scanner, option), 0);
        autoScan = on ? 1 : 0;
        return answer(data, Twpp::createOneValue(Twpp::CapType::AutoScan, Twpp::Bool(on)));
    }
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(Twpp::CapType::AutoScan, Twpp::Bool(false)));
    case Msg::Set: {
        std::uint8_t byte = Twpp::readBoolValue(data) ? 1 : 0;
        const std::int32_t status = setOption(scanner, option, &byte);
        // Leaving here on a failure keeps the field at its former value, so it does not run ahead
        // of the driver.
        if (status != 0) return badValue();
        autoScan = byte;
        return success();
    }
    case Msg::Reset: {
        // Reset writes FALSE to the driver, the same default GetDefault states, and builds no
        // container.
        std::uint8_t byte = 0;
        const std::int32_t status = setOption(scanner, option, &byte);
        if (status != 0) return badValue();
        autoScan = 0;
        return success();
    }
    default:
        return badOperation();
    }
}

// CAP_DOUBLEFEEDDETECTION: a method list (0 ultrasonic = detection on) or, for the host program
// of mode 2, a Bool.
Result onDoubleFeedDetectionCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    vlsane::ScannerInterface* scanner = host.scanner();
    const std::int32_t option = scanner ? scanner->doubleFeedOptionId() : 0;
    // The mode changes both the meaning of Set's value and the shape of the answers, so it is
    // settled before the message is looked at.
    const bool boolMode = host.fields().doubleCheckMode == kDoubleCheckBoolMode;
    if (msg == Msg::Set) {
        // Both forms are read as one 16-bit item; what the number means is decided below.
        const Twpp::UInt16 v = readSixteenBitItem(data);
        std::uint8_t byte = 0;
        if (boolMode) {
            byte = v != 0 ? 1 : 0;
            logText(host, 1, L"DoubleFeedDetection parameter is boolean for Ultrasonic. set to %ls\r\n",
                    v != 0 ? L"TRUE" : L"FALSE");
        } else {
            // Method numbers run opposite to the switch: method 0 turns detection on with byte 1,
            // and another method turns it off with byte 0. In Bool mode 1 is on and 0 is off.
            byte = v == 0 ? 1 : 0;
        }
        return statusResult(setOption(scanner, option, &byte), Twpp::ConditionCode::SeqError);
    }
    const std::vector<bool> values = collectOption<bool>(scanner, option);
    const bool current = elementOr(values, 0);
    const bool defaultValue = elementOr(values, 1);
    // In Bool mode the list carries both the current and the default state, so Get, GetCurrent and
    // GetDefault share it.
    if (boolMode) {
        Capability list = boolEnumeration(cap, current, defaultValue);
        if (msg == Msg::Reset) return answerKeepingAppContainer(data, std::move(list));
        return answer(data, std::move(list));
    }
    // Inverse of the translation in Set: detection on is method 0, off is method 1.
    const auto method = [](bool on) { return Twpp::UInt16(on ? 0 : 1); };
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(Twpp::CapType::DoubleFeedDetection, method(current)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(Twpp::CapType::DoubleFeedDetection, method(defaultValue)));
    case Msg::Reset:
        return answerKeepingAppContainer(
            data, Twpp::createOneValue(Twpp::CapType::DoubleFeedDetection, method(defaultValue)));
    default:
        return badOperation();
    }
}

Result onYResolutionCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    // X and Y share one driver resolution, so a Set here also changes X. The call goes through the
    // registry under 0x1118 and so uses whichever handler is registered for X.
    const Result result = host.callRegistered(0x1118, msg, data);
    // The X handler stamps its own type on its answers; without this step the application would
    // ask for Y and receive X. A capability with another type is left alone.
    if (data.type() == Twpp::CapType::IXResolution) data.setType(Twpp::CapType::IYResolution);
    return result;
}

Result onPhysicalWidthCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    return physicalSize(host, msg, data, true);
}

Result onPhysicalHeightCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    return physicalSize(host, msg, data, false);
}

} // namespace caps
