// The capability handlers bound to a source instance. Each takes the instance's host, the message
// and the application's capability; registration binds them to the host.
#pragma once

#include "caps/capability_host.h"

namespace caps {

using HostHandler = Twpp::Result (*)(CapabilityHost&, Twpp::Msg, Twpp::Capability&);

// Device and feeder capabilities.
Twpp::Result onDeviceOnlineCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onFeederLoadedCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onIndicatorsCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustomDsDataCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutoScanCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onDoubleFeedDetectionCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onYResolutionCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onPhysicalWidthCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onPhysicalHeightCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);

// Core standard capabilities.
Twpp::Result onSupportedExtImageInfoCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onSupportedCapsCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onXferCountCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCompressionCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onLanguageCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onBitDepthCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onXResolutionCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onSupportedSizesCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onXferMechCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onPixelTypeCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutomaticColorEnabledCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onJpegQualityCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onOrientationCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onRotationCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onFeederEnabledCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onDuplexEnabledCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutoFeedCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onImageFileFormatCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutomaticDeskewCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutomaticRotateCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onSerialNumberCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);

// Image-processing capabilities.
Twpp::Result onAutoSizeCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutomaticBorderDetectionCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onAutoDiscardBlankPagesCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onFilterCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onBrightnessCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onContrastCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onGammaCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onColorNonColorPixelTypeCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCropUsesFrameCap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);

// The maker's capabilities with handlers of their own.
Twpp::Result onCustom8091Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8092Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8037Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8107Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8106Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8113Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8111Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8114Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8105Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8104Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8097Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8022Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8007Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8025Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);
Twpp::Result onCustom8200Cap(CapabilityHost&, Twpp::Msg, Twpp::Capability&);

} // namespace caps
