// Exceptions with which the framework and capability handlers report malformed requests. None carries
// a payload; DS_Entry turns each into a TWAIN result and never lets one out.
#pragma once

#include <exception>

namespace Twpp {

class Exception : public std::exception {
public:
    const char* what() const noexcept override { return "General TWPP error."; }
};

// A value that is no item type.
class TypeException : public Exception {
public:
    const char* what() const noexcept override { return "Invalid type."; }
};

// Malformed capability request; answered {BadValue, Failure}. Only caught, never thrown itself.
class CapabilityException : public Exception {
public:
    const char* what() const noexcept override { return "Capability handling error."; }
};

// A container of a kind the operation does not take.
class ContainerException : public CapabilityException {
public:
    const char* what() const noexcept override { return "Unexpected container."; }
};

// No container where one is needed, or a container too short for what is read from it.
class DataException : public CapabilityException {
public:
    const char* what() const noexcept override { return "No data."; }
};

} // namespace Twpp
