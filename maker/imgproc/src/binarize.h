// Text enhancement: adaptive binarisation of a page in place.
#pragma once

#include "VLBase.h"

namespace vl::imgproc {

struct BinarizeOptions {
    int smoothing;      // half-size of the smoothing of the paper-brightness map, in tiles
    int threshold;      // pixels darker than this on the evened page become black
    int tileSize;       // side of the tiles in which the paper's brightness is estimated
    int minPaperPixels; // a tile with fewer paper pixels takes its neighbours' estimate
};

// Evens out the paper's brightness (shadows, yellowed or coloured paper), then thresholds, and writes
// 0 or 255 into every colour byte of the image; black-and-white images are left as they are.
void binarizeInPlace(VLImage image, const BinarizeOptions& options);

} // namespace vl::imgproc
