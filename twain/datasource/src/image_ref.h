// Owners of one reference to a reference-counted driver object: a scanned image (ImageRef) or the
// open scanner object (ScannerRef). The reference is returned with the object's release() when the
// owner lets go of it; moving an owner hands the reference over without touching the count.
#pragma once

#include "sane_driver.h"

namespace vlds {

template <class Object>
class DriverRef {
public:
    DriverRef() = default;
    explicit DriverRef(Object* object) noexcept : m_object(object) {}
    ~DriverRef() { reset(); }
    DriverRef(const DriverRef&) = delete;
    DriverRef& operator=(const DriverRef&) = delete;
    DriverRef(DriverRef&& other) noexcept : m_object(other.release()) {}
    DriverRef& operator=(DriverRef&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Object* get() const noexcept { return m_object; }
    Object* operator->() const noexcept { return m_object; }
    Object& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    // Returns the reference held, then holds `object`'s.
    void reset(Object* object = nullptr) noexcept {
        Object* previous = m_object;
        m_object = object;
        if (previous) previous->release();
    }
    // Gives up the reference without releasing it.
    Object* release() noexcept {
        Object* object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    Object* m_object = nullptr;
};

using ImageRef = DriverRef<vlsane::ScannedImage>;
using ScannerRef = DriverRef<vlsane::ScannerInterface>;

} // namespace vlds
