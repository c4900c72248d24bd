// C exports of the image transforms.
#include "ImageTransforms.h"
#include "vl_export_guard.h"

namespace {

// Common path of the exports below. The code that transformImage returns goes back unchanged; a
// bad_alloc becomes 2 and any other exception 1, the default of guardedExport, because no
// exception may cross into C callers. Capturing by reference is enough, as the lambda runs before
// this function returns.
int run(VLImage src, VLImage dst, vl::Transform transform) {
    return vl::guardedExport([&] { return vl::transformImage(src, dst, transform); });
}

} // namespace

extern "C" {

// Neither handle is checked here or in run: null ones reach transformImage as they are.
VLBASE_API int VLBase_ImageFlip(VLImage src, VLImage dst) {
    return run(src, dst, vl::Transform::Flip);
}
VLBASE_API int VLBase_ImageMirror(VLImage src, VLImage dst) {
    return run(src, dst, vl::Transform::Mirror);
}
VLBASE_API int VLBase_ImageRotate180(VLImage src, VLImage dst) {
    return run(src, dst, vl::Transform::Rotate180);
}
VLBASE_API int VLBase_ImageRotateLeft(VLImage src, VLImage dst) {
    return run(src, dst, vl::Transform::RotateLeft);
}
VLBASE_API int VLBase_ImageRotateRight(VLImage src, VLImage dst) {
    return run(src, dst, vl::Transform::RotateRight);
}
VLBASE_API int VLBase_ImageRotateLeftMirror(VLImage src, VLImage dst) {
    return run(src, dst, vl::Transform::RotateLeftMirror);
}
VLBASE_API int VLBase_ImageRotateRightMirror(VLImage src, VLImage dst) {
    return run(src, dst, vl::Transform::RotateRightMirror);
}
VLBASE_API int VLBase_ImageGrayscale(VLImage src, VLImage dst) {
    return run(src, dst, vl::Transform::Grayscale);
}
VLBASE_API int VLBase_ReverseImage(VLImage src, VLImage dst) {
    return run(src, dst, vl::Transform::Reverse);
}

} // extern "C"
