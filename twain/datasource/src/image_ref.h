// Owns one reference to a driver image and returns it with ScannedImage::release.
#pragma once

#include "sane_driver.h"

namespace vlds {

class ImageRef {
public:
    ImageRef() = default;
    explicit ImageRef(vlsane::ScannedImage* image) noexcept : m_image(image) {}
    ~ImageRef() { reset(); }
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;

    vlsane::ScannedImage* get() const noexcept { return m_image; }
    vlsane::ScannedImage* operator->() const noexcept { return m_image; }
    vlsane::ScannedImage& operator*() const noexcept { return *m_image; }
    explicit operator bool() const noexcept { return m_image != nullptr; }
    void reset(vlsane::ScannedImage* image = nullptr) noexcept {
        if (m_image) m_image->release();
        m_image = image;
    }
    // Gives up the reference without releasing it.
    vlsane::ScannedImage* release() noexcept {
        vlsane::ScannedImage* image = m_image;
        m_image = nullptr;
        return image;
    }

private:
    vlsane::ScannedImage* m_image = nullptr;
};

} // namespace vlds
