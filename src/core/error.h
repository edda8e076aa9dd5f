#pragma once
// The errors raised inside the system. Each names its kind so that the
// catch-all report can say what went wrong, not only where.

#include <stdexcept>
#include <string>

namespace zerka {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    virtual const char* kind() const noexcept { return "Error"; }
};

// A value the caller passed does not fit the rules of its slot or attribute.
class ArgumentError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "ArgumentError"; }
};

// A text could not be read in the form it claims to have.
class FormatError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "FormatError"; }
};

// A number does not fit the type it is read into.
class OverflowError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "OverflowError"; }
};

// An operation was asked of something not in a state to do it.
class InvalidOperationError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "InvalidOperationError"; }
};

}  // namespace zerka
