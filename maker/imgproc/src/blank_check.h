// Whether a scanned page holds anything.
#pragma once

#include "VLBase.h"

namespace vl::imgproc {

// True when, inside a margin, the ink left after removing specks covers less than a small fraction of
// the page. Keeps no state: safe on any thread.
bool isBlankPage(VLImage image);

} // namespace vl::imgproc
