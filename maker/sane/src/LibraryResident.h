// Objects that live in this library's own memory and are never destroyed.
//
// The driver's threads may still use such an object while the process ends, so its destructor must
// never run; and the library is unloaded and loaded again at every close and open of a data source,
// so an object made with new would stay behind, unreachable, once for every load. Kept in the
// library's static storage instead, it goes with the library's memory when the library is unloaded.
#pragma once

#include <new>

namespace vlsane {

// The one object of type T of this library, made at the first call.
template <class T>
T& libraryResident() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* const object = new (storage) T();
    return *object;
}

} // namespace vlsane
