#pragma once
// A locale for as long as it lives: the C library's in this process, and LANG
// and LC_ALL in the environment for the programs it starts.
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        for (const char* variable : {"LANG", "LC_ALL"}) {
            const char* value = std::getenv(variable);
            m_variables.push_back({variable, value ? std::optional<std::string>(value) : std::nullopt});
            ::setenv(variable, name, 1);
        }
        m_set = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        for (const auto& [variable, value] : m_variables)
            value ? ::setenv(variable, value->c_str(), 1) : ::unsetenv(variable);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    // False when the system has no such locale.
    bool IsSet() const { return m_set; }

private:
    std::string m_previous;
    std::vector<std::pair<const char*, std::optional<std::string>>> m_variables;
    bool m_set = false;
};
