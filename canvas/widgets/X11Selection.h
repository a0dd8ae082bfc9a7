#pragma once

// A selection of the X server (the clipboard, the selected text, the files of a drag and drop) read over a
// connection of the program's own, every wait with an end: the toolkit's own reading waits five
// seconds for each question it asks the program that holds the selection, and asks several for one
// picture, so that a holder that names picture formats and never sends one would freeze the window
// for half a minute at each paste.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

class CX11Selection
{
public:
    using Clock = std::chrono::steady_clock;

    // How long one read (a paste, a drop) waits in all for the holder.
    static constexpr int kAnswerWaitMs = 2000;

    // Connects to the display named by DISPLAY; IsOpen() is false when there is none.
    explicit CX11Selection(const std::string& selection = "CLIPBOARD");
    ~CX11Selection();
    CX11Selection(const CX11Selection&) = delete;
    CX11Selection& operator=(const CX11Selection&) = delete;

    bool IsOpen() const { return m_connection != nullptr; }

    enum class Answer {
        Given,
        Refused, // the holder answered that it has nothing in that form, or sent more than asked for
        Silent, // no answer before the deadline
        NoHolder,
    };

    // The formats the selection's holder names (MIME types and the X server's own target names).
    Answer Targets(std::vector<std::string>& names, Clock::time_point deadline);
    // The selection's content in the format named, at most maxBytes of it. time is the server's
    // time of the user's action the content is asked for (a drop's), 0 for the latest.
    Answer Data(const std::string& target, std::vector<uint8_t>& bytes, size_t maxBytes,
        Clock::time_point deadline, uint32_t time = 0);

    // The text formats asked for, best first: UTF-8 before STRING's Latin-1 (text/plain is taken
    // as UTF-8, as the toolkit takes it).
    static constexpr std::array<const char*, 4> kTextTargets { "text/plain;charset=utf-8", "UTF8_STRING",
        "text/plain", "STRING" };
    // The most text a paste or a drop takes from another program.
    static constexpr size_t kMaxTextBytes = size_t(1) << 20;

    // The selection's text, as UTF-8, in the first of kTextTargets that the holder gives; those
    // not in offered are not asked for (all are, without a list). Given with no text when it
    // gives none.
    Answer Text(std::string& utf8, Clock::time_point deadline, uint32_t time = 0,
        const std::vector<std::string>* offered = nullptr);

    // The X server's number for the name (0 when there is no server).
    uint32_t Atom(const std::string& name);

private:
    // Asks the holder for target into m_property.
    Answer Ask(uint32_t target, Clock::time_point deadline, uint32_t time);
    // The next event of kind (response type), dropping others; null past the deadline.
    void* NextEvent(uint8_t kind, Clock::time_point deadline);
    Answer ReadProperty(std::vector<uint8_t>& bytes, size_t maxBytes, uint32_t& type, bool remove);
    Answer ReadIncrementally(std::vector<uint8_t>& bytes, size_t maxBytes, Clock::time_point deadline);

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_window = 0;
    uint32_t m_selection = 0;
    uint32_t m_property = 0;
    uint32_t m_incr = 0;
};
