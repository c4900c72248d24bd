// Transfer capabilities: the supported lists, transfer count and duplex, compression and transfer
// mechanism, JPEG quality, the feeder switches and the image file format.
#include "caps/handlers.h"
#include "caps/option_values.h"
#include "caps/shared_shapes.h"

#include <cstring>

namespace caps {
namespace {

// Values a container carries for the file format. They are the only ones Set accepts, and Reset
// checks the driver's default against the same three, so a new format needs both places, the name
// chain in Set and the fallback list.
constexpr Twpp::UInt16 kFormatTiff = 0;
constexpr Twpp::UInt16 kFormatBmp = 2;
constexpr Twpp::UInt16 kFormatJfif = 4;
constexpr Twpp::UInt16 kDefaultJpegQuality = 80;

// Writes the scan count in sheets for a count of images; the driver's status.
std::int32_t writeSheetCount(CapabilityHost& host, std::int32_t sheets) {
    return setOption(host.scanner(), optionIdOf(host, &vlsane::ScannerInterface::scanCountOptionId), &sheets);
}

// Element 0 of the collected option is its current value. The image and sheet conversions ask the
// driver here rather than a stored flag, so they follow the duplex state in force at that moment.
bool duplexOn(CapabilityHost& host) {
    return elementOr(
        collectOption<bool>(host.scanner(), optionIdOf(host, &vlsane::ScannerInterface::duplexOptionId)), 0);
}

// Sheets for a count of images: with duplex every sheet gives two images, and an odd count asks
// for the extra sheet so that no page is lost. -1 (all) and 1 pass unchanged.
std::int32_t sheetsFor(std::int32_t images, bool duplex) {
    if (!duplex || images < 2) return images;
    // Rounds up: 5 images give (5 + 1) / 2 = 3 sheets, and 4 images give 5 / 2 = 2. The sum is
    // made in 64 bits because adding 1 to the largest 32-bit count would overflow.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(images) + 1) / 2);
}

// A Bool field of the instance with the default TRUE; Get answers a list where `getAsList` says so.
Result boolField(std::uint16_t cap, Msg msg, Capability& data, bool& field, bool getAsList) {
    const Twpp::CapType type = Twpp::CapType(cap);
    switch (msg) {
    case Msg::Get:
        if (getAsList) return answer(data, boolEnumeration(cap, field, true));
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(field)));
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(field)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(true)));
    case Msg::Set:
        field = static_cast<bool>(Twpp::readBoolValue(data));
        return success();
    case Msg::Reset:
        // The field is set before the answer is built, so a Get that follows a Reset reports the
        // same TRUE that the Reset returned.
        field = true;
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(true)));
    default:
        return badOperation();
    }
}

} // namespace

// Every message other than the two set messages gets the same fixed array, whatever the driver is.
Result onSupportedExtImageInfoCap(CapabilityHost&, std::uint16_t, Msg msg, Capability& data) {
    // A Set carries the application's own container: it is left to its owner, never replaced.
    if (msg == Msg::Set || msg == Msg::SetConstraint) return success();
    static constexpr Twpp::UInt16 kInfos[] = {0x1219, 0x1202, 0x1203, 0x121C};
    // The item count given here must match the length of kInfos, because the copy below writes
    // sizeof kInfos bytes, 4 items of 2 bytes, behind the array header.
    Capability list = Twpp::createArray<Twpp::CapType::ISupportedExtImageInfo>(4);
    {
        // The inner block ends the lock before the container is moved into the answer.
        Twpp::LockedData locked = Twpp::lockArray(list);
        std::memcpy(locked.bytes() + Twpp::kArrayHeader, kInfos, sizeof kInfos);
    }
    return answer(data, std::move(list));
}

// The list is built from the host's registered identifiers on each request, so a newly registered
// capability shows up without a change here.
Result onSupportedCapsCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    if (!isGetMessage(msg)) return badOperation();
    const std::vector<std::uint16_t> ids = host.registeredIds();
    Capability list = Twpp::createArray(Twpp::CapType::SupportedCaps, Twpp::Type::UInt16,
                                        static_cast<std::uint32_t>(ids.size()));
    // An empty registration still answers with an array of zero items; there is nothing to copy,
    // so the memory is not locked.
    if (!ids.empty()) {
        Twpp::LockedData locked = Twpp::lockArray(list);
        std::memcpy(locked.bytes() + Twpp::kArrayHeader, ids.data(), ids.size() * sizeof(std::uint16_t));
    }
    return answer(data, std::move(list));
}

// CAP_XFERCOUNT counts images; the driver's scan count counts sheets.
Result onXferCountCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    const Twpp::CapType type = data.type();
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent: {
        const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::scanCountOptionId);
        const auto sheets =
            static_cast<Twpp::Int16>(elementOr(collectOption<std::int32_t>(host.scanner(), option), 0));
        const bool duplex = duplexOn(host);
        // Only positive counts are doubled, so -1 stays "all". Saturation matters at the top:
        // 32767 images in duplex are written as 16384 sheets, which double to 32768 and no longer
        // fit 16 bits, so the answer is held at 32767.
        const Twpp::Int16 images = (duplex && sheets > 0) ? saturateInt16(sheets * 2) : sheets;
        return answer(data, Twpp::createOneValue(type, images));
    }
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Int16(-1)));
    case Msg::Reset: {
        // Back to every image: the count and the driver's scan count, so that Get and the next batch
        // agree with the answer. A driver without a scan count scans every sheet anyway.
        const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::scanCountOptionId);
        // Option 0 means the driver has no scan count, and the write is then skipped instead of
        // failing the Reset. If a driver that has one refuses, the stored count is left as it was.
        if (option != 0 && writeSheetCount(host, -1) != 0) return badValue();
        host.fields().xferCount = -1;
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Int16(-1)));
    }
    case Msg::Set: {
        const Twpp::Int16 v = Twpp::readInt16Value(data);
        // -1 asks for all images and is the only value below 1 that passes; 0 would ask for no
        // image at all.
        if (v < -1 || v == 0) return badValue();
        const std::int32_t status = writeSheetCount(host, sheetsFor(v, duplexOn(host)));
        if (status != 0) return badValue();
        // Stored only after the driver took the sheet count, so a refused Set leaves the earlier
        // count for onDuplexEnabledCap to work with.
        host.fields().xferCount = v;
        return success();
    }
    default:
        return badOperation();
    }
}

// CAP_DUPLEXENABLED: Set writes the duplex option and the scan count in sheets for the image count
// that CAP_XFERCOUNT accepted; the other messages only read.
Result onDuplexEnabledCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::duplexOptionId);
    const Twpp::CapType type = Twpp::CapType::DuplexEnabled;
    if (msg == Msg::Set) {
        const bool on = static_cast<bool>(Twpp::readBoolValue(data));
        // setOption takes the value by address, so the switch is put into a byte holding 1 or 0.
        std::uint8_t byte = on ? 1 : 0;
        std::int32_t status = setOption(host.scanner(), option, &byte);
        logText(host, 0, on ? L"Set1 Duplex is: true\r\n" : L"Set1 Duplex is: false\r\n");
        const std::int32_t images = host.fields().xferCount;
        // The same image count needs another number of sheets once duplex changes: 5 images are 5
        // sheets on one side and 3 in duplex. The new state `on` is passed rather than read back.
        // Counts below 2, -1 among them, are the same in both modes and need no write.
        if (images >= 2) status = writeSheetCount(host, sheetsFor(images, on));
        return statusResult(status, Twpp::ConditionCode::BadValue);
    }
    // Unsupported messages are turned away before the driver is asked and before a line is logged.
    if (!isGetMessage(msg) && msg != Msg::Reset) return badOperation();
    const bool on = elementOr(collectOption<bool>(host.scanner(), option), 0);
    logText(host, 1, on ? L"Get Duplex is: true\r\n" : L"Get Duplex is: false\r\n");
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(on)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, Twpp::Bool(true)));
    default:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, Twpp::Bool(true)));
    }
}

// The value lives in the instance and is handed on to the scanner when there is one. A Set without
// a scanner still succeeds and is kept in the field.
Result onCompressionCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    std::uint16_t& compression = host.fields().compression;
    if (msg == Msg::Set) {
        const Twpp::UInt16 v = Twpp::readUInt16ConstantValue(data);
        // Only 0 (None) and 5 (Group4) are accepted, the same two values the list below offers;
        // the log line relies on there being no third.
        if (v != 0 && v != 5) return badValue();
        compression = v;
        if (vlsane::ScannerInterface* scanner = host.scanner()) scanner->setCompression(v, 0);
        logText(host, 1, L"set CapType::ICompression = %ls\r\n", v == 0 ? L"None" : L"Group4");
        return success();
    }
    // After the items come the current value, the default value and then their positions in the
    // list. Value 5 stands at position 1, so the current index is derived from the value and is
    // not the value itself.
    return answerList<Twpp::UInt16>(msg, data, {cap, {0, 5}, compression, 0, compression != 0 ? 1u : 0u, 0},
                                    &compression);
}

Result onXferMechCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    std::uint16_t& xferMech = host.fields().xferMech;
    if (msg == Msg::Set) {
        static const wchar_t* const kNames[] = {L"Native", L"File", L"Memory"};
        const Twpp::UInt16 v = Twpp::readUInt16ConstantValue(data);
        // The value is unsigned, so this one test bounds it to 0..2 and also keeps the index into
        // kNames within its three entries.
        if (v >= 3) return badValue();
        xferMech = v;
        if (vlsane::ScannerInterface* scanner = host.scanner()) scanner->setXferMech(v);
        logText(host, 1, L"set CapType::IXferMech = %ls\r\n", kNames[v]);
        return success();
    }
    // The items 0, 1, 2 equal their own positions, so xferMech serves as both current value and
    // current index. Another item order would need a real lookup.
    return answerList<Twpp::UInt16>(msg, data, {cap, {0, 1, 2}, xferMech, 0, xferMech, 0}, &xferMech);
}

Result onJpegQualityCap(CapabilityHost& host, std::uint16_t, Msg msg, Capability& data) {
    std::int32_t& quality = host.fields().jpegQuality;
    const Twpp::CapType type = Twpp::CapType::IJpegQuality;
    switch (msg) {
    case Msg::Get:
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue(type, static_cast<Twpp::UInt16>(quality)));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue(type, kDefaultJpegQuality));
    case Msg::Set: {
        // Read as signed 16 bits, so a container value of 65535 becomes -1 and fails the lower
        // bound; 1 and 100 are themselves accepted.
        const auto v = static_cast<std::int16_t>(Twpp::readUInt16ConstantValue(data));
        if (v < 1 || v > 100) return badValue();
        quality = v;
        return success();
    }
    case Msg::Reset:
        return answerKeepingAppContainer(data, Twpp::createOneValue(type, kDefaultJpegQuality));
    default:
        return badOperation();
    }
}

// Get answers a single value here, while onAutoFeedCap passes true and answers Get with an
// enumeration; in all else the two behave alike.
Result onFeederEnabledCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return boolField(cap, msg, data, host.fields().feederEnabled, false);
}

Result onAutoFeedCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    return boolField(cap, msg, data, host.fields().autoFeed, true);
}

// The driver's records supply the list of formats and the default for Reset, while the current
// format is the instance's own field. Set does not write the option to the driver.
Result onImageFileFormatCap(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data) {
    const std::int32_t option = optionIdOf(host, &vlsane::ScannerInterface::imageFileFormatOptionId);
    std::int32_t constraint = vlsane::ConstraintNone;
    const std::vector<OptionRecord> records =
        collectOption<OptionRecord>(host.scanner(), option, &constraint);
    std::uint16_t& format = host.fields().fileFormat;
    // A record's code is cut to its low 16 bits, the width of the capability's items, so
    // comparisons and list entries use the same form.
    const auto codeOf = [](const OptionRecord& record) { return low16(record.code); };
    switch (msg) {
    case Msg::Set: {
        const Twpp::UInt16 v = Twpp::readUInt16ConstantValue(data);
        const wchar_t* name = v == kFormatTiff   ? L"Tiff"
                              : v == kFormatBmp  ? L"Bmp"
                              : v == kFormatJfif ? L"Jfif"
                                                 : nullptr;
        // A null name marks a format outside the three known ones, so the name chain is both the
        // check and the source of the log text.
        if (!name) return badValue();
        logText(host, 1, L"set CapType::IImageFileFormat = %ls\r\n", name);
        format = v;
        return success();
    }
    case Msg::Reset: {
        // The driver's default stands only when it is a format Set accepts.
        const Twpp::UInt16 driverDefault = codeOf(elementOr(records, 1));
        const bool accepted =
            driverDefault == kFormatTiff || driverDefault == kFormatBmp || driverDefault == kFormatJfif;
        // Any other driver default gives way to Bmp, which is also the default reported with the
        // list below.
        format = accepted ? driverDefault : kFormatBmp;
        return answerKeepingAppContainer(data, Twpp::createOneValue(Twpp::CapType::IImageFileFormat, format));
    }
    default: {
        // A driver without a list of formats offers those the file transfer writes.
        std::vector<Twpp::UInt16> items;
        // Only a list constraint yields separate formats to offer; for any other constraint the
        // records are not taken as items.
        if (constraint == vlsane::ConstraintList) {
            for (const OptionRecord& record : listItems(records))
                items.push_back(codeOf(record));
        } else {
            items = {kFormatTiff, kFormatBmp, kFormatJfif};
        }
        // Positions are looked up because a driver's list may come in any order. With the fallback
        // list, a current Jfif gives index 2 and the default Bmp index 1.
        return answerList<Twpp::UInt16>(
            msg, data,
            {cap, items, format, kFormatBmp, lastIndexOf(items, format), lastIndexOf(items, kFormatBmp)});
    }
    }
}

} // namespace caps
