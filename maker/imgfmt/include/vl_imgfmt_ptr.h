// Owners of the image file library's handles in C++ code: each closes its handle when it goes.
#pragma once

#include "VLImgFmt.h"
#include "c_free.h"

namespace vl {

using ImgFmtReaderPtr = CPtr<VLImgFmtReaderRec, VLImgFmt_CloseImageReader>;
using ImgFmtPdfReaderPtr = CPtr<VLImgFmtPdfReaderRec, VLImgFmt_ClosePdfReader>;
using ImgFmtWriterPtr = CPtr<VLImgFmtWriterRec, VLImgFmt_CloseImageWriter>;

} // namespace vl
