#pragma once
// Result<T>: a value or an Error whose message is the exact CP932 text the user sees.
// Mirrors the interface of std::expected so it can be swapped for it later.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace zv {

enum class ErrorCode {
    InvalidNumber,   // a strict number conversion failed
    InvalidData,     // a record or file does not have the expected shape
    MissingFile,     // a file that must exist does not
    IoError,         // a file could not be read or written
    RaceUnavailable, // the race cannot be shown
};

struct Error {
    ErrorCode code;
    std::string message; // CP932
};

// The same error with where it was found (file, line, race and horse, field) after its text, so
// the user can find the byte that is wrong: "'' is not a valid integer value (vxd_den1.qz2 line 6,
// race 5, runnerCount at positions 337-338)".
inline Error At(Error error, const std::string& place) {
    error.message += " (" + place + ")";
    return error;
}

template <typename T> class Result {
public:
    // A value is moved (or copied) into place once: a by-value parameter would move it twice,
    // which a large value such as a race's view feels.
    Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(const T& value) : state_(std::in_place_index<0>, value) {}
    Result(Error error) : state_(std::move(error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & {
        assert(has_value());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(has_value());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(has_value());
        return std::get<0>(std::move(state_));
    }
    const Error& error() const {
        assert(!has_value());
        return std::get<1>(state_);
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

private:
    std::variant<T, Error> state_;
};

} // namespace zv
