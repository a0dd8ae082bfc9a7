#pragma once

// Fills the placeholders of an interface text ("%s", "%d", "%02d", "%%", ...)
// with values in order. The pattern may come from a language file, so it is
// read by this code alone and never handed to printf: a placeholder without a
// value, or with a value of the wrong kind, cannot read memory it should not.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

class FormatArg
{
public:
    FormatArg(std::string_view text)
        : m_value(text)
    {
    }
    FormatArg(const char* text)
        : m_value(std::string_view(text ? text : ""))
    {
    }
    FormatArg(const std::string& text)
        : m_value(std::string_view(text))
    {
    }
    FormatArg(int v)
        : m_value(int64_t(v))
    {
    }
    FormatArg(unsigned v)
        : m_value(int64_t(v))
    {
    }
    FormatArg(long v)
        : m_value(int64_t(v))
    {
    }
    FormatArg(long long v)
        : m_value(int64_t(v))
    {
    }
    FormatArg(unsigned long v)
        : m_value(int64_t(v))
    {
    }
    FormatArg(double v)
        : m_value(v)
    {
    }

    const std::variant<std::string_view, int64_t, double>& value() const { return m_value; }

private:
    std::variant<std::string_view, int64_t, double> m_value;
};

// A placeholder without a value becomes empty; extra values are ignored.
std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args);

// A message's text followed by its subject on a line of its own (nothing with no subject).
std::string WithSubject(const std::string& text, const std::string& subject);

// Whether two texts hold the same placeholders in the same order (by kind:
// text, integer, floating point, character), so that one can stand for the other.
bool SamePlaceholders(std::string_view a, std::string_view b);
