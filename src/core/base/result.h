// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <utility>
#include <variant>

namespace tessaly {

// What an operation gives back: the value asked for, or the error that kept it from being made.
// Value() of a failed result and Error() of a successful one are mistakes of the caller.
template <typename T, typename E>
class [[nodiscard]] Result {
public:
    Result(T value)
        : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error)
        : state_(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }
    const T& Value() const { return std::get<0>(state_); }
    T& Value() { return std::get<0>(state_); }
    const E& Error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// The result of an operation that gives nothing back but may fail; a default-made one succeeded.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error)
        : error_(std::move(error)) {}

    bool Ok() const { return !error_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const E& Error() const { return *error_; }

private:
    std::optional<E> error_;
};

} // namespace tessaly
