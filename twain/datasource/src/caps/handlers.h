// The capability handlers bound to a source instance. Each takes the instance's host, the id of its
// registration row, the message and the application's capability; registration binds them to the
// host and writes the operation line ("Get 0101") with the row's id before the handler runs.
#pragma once

#include "caps/capability_host.h"
#include "caps/shared_shapes.h"

namespace caps {

using HostHandler = Twpp::Result (*)(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);

// Device and feeder capabilities.
Twpp::Result onDeviceOnlineCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
// The functions declared here all have exactly the signature of HostHandler, so their addresses
// fit one table type. Function pointers do not convert between parameter lists, so a handler with
// a different parameter would no longer fit.
Twpp::Result onFeederLoadedCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onIndicatorsCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustomDsDataCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutoScanCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onDoubleFeedDetectionCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onYResolutionCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onPhysicalWidthCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onPhysicalHeightCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);

// Core standard capabilities.
Twpp::Result onSupportedExtImageInfoCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onSupportedCapsCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onXferCountCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCompressionCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onLanguageCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onSupportedSizesCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onXferMechCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutomaticColorEnabledCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onJpegQualityCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onOrientationCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onRotationCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onFeederEnabledCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onDuplexEnabledCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutoFeedCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onImageFileFormatCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutomaticDeskewCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutomaticRotateCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onSerialNumberCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);

// Image-processing capabilities.
Twpp::Result onAutoSizeCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
// Shares its implementation with contrast; the two differ only in the getter that supplies the
// driver's option id.
Twpp::Result onBrightnessCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
Twpp::Result onContrastCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
// Answers from a field of the host and not from the driver, so the field must follow each accepted
// Set.
Twpp::Result onColorNonColorPixelTypeCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
// Ignores the registration id: the answer is built by answerCropUsesFrame, which is not given one.
Twpp::Result onCropUsesFrameCap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);

// The maker's capabilities with handlers of their own.
Twpp::Result onCustom8092Cap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
// Get answers a single value on the scale 10 to 300, not a range, so an application does not learn
// the limits from it.
Twpp::Result onCustom8107Cap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);
// Ignores the registration id too, since it answers through the same answerCropUsesFrame; unlike
// onCropUsesFrameCap it passes on the option's own values and can write them.
Twpp::Result onCustom8106Cap(CapabilityHost&, std::uint16_t, Twpp::Msg, Twpp::Capability&);

// Lists of driver values mapped to TWAIN values.
extern const MappedListShape kBitDepthList;
extern const MappedListShape kPixelTypeList;
// A const object at namespace scope has internal linkage unless it was declared extern before. The
// defining source file must therefore include this header, or the linker will not find the list.
extern const MappedListShape kFilterList;
// Uses the same pair of mapping functions as kFilterList, so a change to either mapping affects
// both lists. The differences are the option id, the reset mode and the read before Set.
extern const MappedListShape kCustom8007List;

} // namespace caps
