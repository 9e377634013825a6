#pragma once
// The one way the core says "a value, or why not": Expected<T> holds either
// the value or the message that says why there is none, in Russian, ready to
// show. Expected<void> is an action that succeeded or failed with a message.
// It follows std::expected<T, std::string> (C++23) in name and behaviour, so
// that the standard type can replace it when the project moves to C++23.
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// The failure side, as std::unexpected: `return platform::Unexpected("...")`.
struct Unexpected {
    explicit Unexpected(std::string why) : message(std::move(why)) {}
    std::string message;
};

template <class T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected failure) : m_state(std::in_place_index<1>, std::move(failure.message)) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() &
    {
        assert(has_value());
        return std::get<0>(m_state);
    }
    const T& value() const&
    {
        assert(has_value());
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        assert(has_value());
        return std::get<0>(std::move(m_state));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Why there is no value; only when has_value() is false.
    const std::string& error() const
    {
        assert(!has_value());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, std::string> m_state;
};

template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Unexpected failure) : m_failed(true), m_message(std::move(failure.message)) {}

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    const std::string& error() const
    {
        assert(m_failed);
        return m_message;
    }

private:
    bool m_failed = false;
    std::string m_message;
};

}  // namespace platform
