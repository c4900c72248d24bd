// The operations that describe pending images: DAT_PENDINGXFERS, DAT_SETUPMEMXFER, DAT_IMAGEINFO,
// DAT_IMAGELAYOUT and DAT_EXTIMAGEINFO.
#include "vorlan_ds.h"

#include "driver_log.h"

#include "twpp/memory.h"

#include <algorithm>

namespace {

constexpr std::int32_t kDefaultDpi = 200;
constexpr std::uint32_t kMinBufSizeWithoutImage = 6000;
constexpr std::uint32_t kMaxBufSizeWithoutImage = 36000000;

std::uint32_t roundUpTo4(std::uint32_t value) {
    return (value + 3u) & ~3u;
}

Twpp::Result badValue() {
    return Twpp::Result::failure(Twpp::ConditionCode::BadValue);
}

Twpp::Result seqError() {
    return Twpp::Result::failure(Twpp::ConditionCode::SeqError);
}

} // namespace

// DG_CONTROL / DAT_PENDINGXFERS / MSG_GET
Twpp::Result vorlan_ds::pendingXfersGet(const Twpp::Identity&, TW_PENDINGXFERS& data) {
    if (!scanner_) return seqError();
    data.Count = static_cast<TW_UINT16>(scanner_->imageCount(-1));
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_PENDINGXFERS / MSG_ENDXFER: in state 7 the transfer has already taken its image out,
// unless a memory transfer stopped part way, whose rest is dropped; in state 6 the application declines
// the next image, which is dropped untransferred. The answer that ends the batch (Count 0) carries in
// its condition why the device stopped, if it did, for the application's DAT_STATUS: a success still.
Twpp::Result vorlan_ds::pendingXfersEnd(const Twpp::Identity& origin, TW_PENDINGXFERS& data) {
    if (!scanner_) return seqError();
    if (keptImage_) {
        scanner_->removeImage(keptImage_.get());
        releaseKeptImage();
    } else if (state() == Twpp::DsState::XferReady) {
        if (scanner_->imageCount(-1) > 0) discardHeadImage();
    }
    const Twpp::Result result = pendingXfersGet(origin, data);
    if (result.returnCode() != Twpp::ReturnCode::Success || data.Count != 0) return result;
    return Twpp::Result(scanStopCondition(), Twpp::ReturnCode::Success);
}

// DG_CONTROL / DAT_PENDINGXFERS / MSG_RESET: the scan stops and every pending image is dropped, an
// unfinished memory transfer's too, so that none of them is handed out later.
Twpp::Result vorlan_ds::pendingXfersReset(const Twpp::Identity& origin, TW_PENDINGXFERS& data) {
    if (!scanner_) return seqError();
    stopScanOnRequest();
    dropPendingImages();
    return pendingXfersGet(origin, data);
}

// DG_CONTROL / DAT_PENDINGXFERS / MSG_STOPFEEDER
Twpp::Result vorlan_ds::pendingXfersStopFeeder(const Twpp::Identity&, TW_PENDINGXFERS&) {
    if (scanner_) stopScanOnRequest();
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_SETUPMEMXFER / MSG_GET
Twpp::Result vorlan_ds::setupMemXferGet(const Twpp::Identity&, TW_SETUPMEMXFER& data) {
    if (scanner_ && scanner_->imageCount(flowRecord_ ? -1 : 0) != 0) {
        vlsane::ImageParams params{};
        std::size_t size = 0;
        if (!scanner_->imageParams(&params, &size, nullptr)) return badValue();
        if (compression_ != 0) {
            const auto bytes = static_cast<std::uint32_t>(size);
            data.MinBufSize = data.MaxBufSize = data.Preferred = bytes;
        } else {
            const auto bytesPerLine = static_cast<std::uint32_t>(std::max(params.bytesPerLine, 0));
            const auto lines = static_cast<std::uint32_t>(std::max(params.lines, 0));
            data.MinBufSize = bytesPerLine;
            data.MaxBufSize = data.Preferred = lines * roundUpTo4(bytesPerLine);
        }
        return Twpp::Result::success();
    }
    if (flowRecord_) {
        // The flow has ended: the source disables itself through its own entry, so the framework's
        // state machine runs as for the application's own MSG_DISABLEDS.
        data.Preferred = 1;
        TW_USERINTERFACE ui{};
        Twpp::Identity application = applicationIdentity();
        vorlan_ds::entry(&application, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        return Twpp::Result::success();
    }
    data.MinBufSize = kMinBufSizeWithoutImage;
    data.MaxBufSize = data.Preferred = kMaxBufSizeWithoutImage;
    return Twpp::Result::success();
}

// DG_IMAGE / DAT_IMAGEINFO / MSG_GET
Twpp::Result vorlan_ds::imageInfoGet(const Twpp::Identity&, TW_IMAGEINFO& data) {
    vlsane::ImageParams params{};
    std::int32_t dpi = kDefaultDpi;
    if (flowRecord_ && flowRecord_->lines != 0) {
        params = *flowRecord_;
        flowRecord_->lines = 0;
        dpi = lastDpi_;
    } else {
        if (!scanner_ || scanner_->imageCount(-1) <= 0 || !scanner_->imageParams(&params, nullptr, &dpi)) {
            vlds::logText(vlds::kLogInfo, L" imageInfoGet is false\r\n");
            data.ImageLength = 0;
            return Twpp::Result(Twpp::ConditionCode::Bummer, Twpp::ReturnCode::XferDone);
        }
        lastDpi_ = dpi;
    }

    const auto depth = static_cast<TW_INT16>(params.bitDepth);
    if (params.format == 1) {
        data.SamplesPerPixel = 3;
        data.BitsPerSample[0] = data.BitsPerSample[1] = data.BitsPerSample[2] = depth;
        data.BitsPerPixel = static_cast<TW_INT16>(3 * depth);
    } else {
        data.SamplesPerPixel = 1;
        data.BitsPerSample[0] = depth;
        data.BitsPerPixel = depth;
    }
    data.ImageWidth = params.pixelsPerLine;
    data.ImageLength = params.lines;
    if (compression_ == TWCP_GROUP4)
        data.PixelType = TWPT_BW;
    else if (params.format == 1)
        data.PixelType = TWPT_RGB;
    else if (params.format == 0)
        data.PixelType = params.bitDepth == 1 ? TWPT_BW : TWPT_GRAY;
    data.Planar = 0;
    const Twpp::Fix32 resolution(static_cast<float>(dpi));
    data.XResolution = data.YResolution = TW_FIX32{resolution.whole(), resolution.frac()};
    data.Compression = compression_;
    vlds::logFormat(vlds::kLogInfo,
                    L"imageInfoGet: h-->%d w-->%d bitsPerPixel-->%d  compression-->%d pixelType-->%d "
                    L"planar-->%d\r\n",
                    data.ImageLength, data.ImageWidth, data.BitsPerPixel, data.Compression, data.PixelType,
                    data.Planar ? 1 : 0);
    return Twpp::Result::success();
}

// DG_IMAGE / DAT_IMAGELAYOUT / MSG_GET: the frame of the next image in inches; the layout is fixed.
Twpp::Result vorlan_ds::imageLayoutGet(const Twpp::Identity&, TW_IMAGELAYOUT& data) {
    if (!scanner_) return seqError();
    if (scanner_->imageCount(-1) <= 0) return noImageResult();
    std::int32_t dpi = kDefaultDpi;
    vlsane::ImageParams params{};
    scanner_->imageParams(&params, nullptr, &dpi);
    // A resolution of 0 would divide by zero: no frame can be given.
    if (dpi <= 0) return Twpp::Result::failure(Twpp::ConditionCode::Bummer);
    const float resolution = static_cast<float>(dpi);
    const Twpp::Fix32 right(static_cast<float>(params.pixelsPerLine) / resolution);
    const Twpp::Fix32 bottom(static_cast<float>(params.lines) / resolution);
    data.Frame.Left = TW_FIX32{0, 0};
    data.Frame.Top = TW_FIX32{0, 0};
    data.Frame.Right = TW_FIX32{right.whole(), right.frac()};
    data.Frame.Bottom = TW_FIX32{bottom.whole(), bottom.frac()};
    data.DocumentNumber = data.PageNumber = data.FrameNumber = 1;
    return Twpp::Result::success();
}

// DG_IMAGE / DAT_IMAGELAYOUT / MSG_GETDEFAULT
Twpp::Result vorlan_ds::imageLayoutGetDefault(const Twpp::Identity& origin, TW_IMAGELAYOUT& data) {
    return imageLayoutGet(origin, data);
}

// DG_IMAGE / DAT_IMAGELAYOUT / MSG_RESET
Twpp::Result vorlan_ds::imageLayoutReset(const Twpp::Identity& origin, TW_IMAGELAYOUT& data) {
    return imageLayoutGet(origin, data);
}

// DG_IMAGE / DAT_IMAGELAYOUT / MSG_SET: accepted only when it asks for the frame there is.
Twpp::Result vorlan_ds::imageLayoutSet(const Twpp::Identity& origin, TW_IMAGELAYOUT& data) {
    TW_IMAGELAYOUT current{};
    current.DocumentNumber = current.PageNumber = current.FrameNumber = 1;
    imageLayoutGetDefault(origin, current);
    const auto same = [](const TW_FIX32& a, const TW_FIX32& b) {
        return a.Whole == b.Whole && a.Frac == b.Frac;
    };
    const TW_FRAME& want = data.Frame;
    const TW_FRAME& have = current.Frame;
    if (same(want.Left, have.Left) && same(want.Top, have.Top) && same(want.Right, have.Right) &&
        same(want.Bottom, have.Bottom))
        return Twpp::Result::success();
    return badValue();
}

// DG_IMAGE / DAT_EXTIMAGEINFO / MSG_GET: three entries answered 0, one left alone, the rest unsupported.
Twpp::Result vorlan_ds::extImageInfoGet(const Twpp::Identity&, Twpp::ExtImageInfo data) {
    for (std::uint32_t i = 0; i < data.size(); ++i) {
        Twpp::Info& entry = data[i];
        switch (entry.InfoID) {
        case 0x1219:
        case 0x1203:
        case 0x121C:
            Twpp::allocateInfo(entry, Twpp::Type::UInt32, 1);
            entry.Item = 0;
            break;
        case 0x1202:
            break;
        default:
            entry.ReturnCode = TWRC_INFONOTSUPPORTED;
            break;
        }
    }
    return Twpp::Result::success();
}
