#pragma once

// Live previews follow a slider without queuing: while one preview is being
// drawn, the values that arrive replace each other, and only the latest is
// drawn next. Used from the UI thread only.

#include <optional>
#include <utility>

template <typename T> class CLatestValue
{
public:
    // Keeps value as the next to draw; true when nothing is pending or being
    // drawn, so the caller schedules a draw (a queued call to Begin).
    bool Post(T value)
    {
        const bool idle = !m_value && !m_drawing;
        m_value = std::move(value);
        return idle;
    }
    // The value to draw now, taken; nothing when none waits.
    std::optional<T> Begin()
    {
        std::optional<T> value = std::exchange(m_value, std::nullopt);
        m_drawing = value.has_value();
        return value;
    }
    // The draw is done; true when a value arrived meanwhile, so the caller
    // schedules the next draw.
    bool End()
    {
        m_drawing = false;
        return m_value.has_value();
    }

private:
    std::optional<T> m_value;
    bool m_drawing = false;
};
