/*
 * Reads an X selection over a private xcb connection and a hidden 1-by-1 input-only window. Ask
 * first checks that the selection has an owner, then asks it to convert the selection into a
 * property on that window. NextEvent waits for the answering event until the caller's deadline,
 * and ReadProperty takes the bytes. Data follows the INCR protocol through ReadIncrementally when
 * the holder sends its data in pieces. Targets and Text build on Ask and Data, and one deadline
 * bounds every wait of a call. Without a connection, Targets, Data and Text report NoHolder and
 * Atom gives 0.
 */
#include "canvas/widgets/X11Selection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <xcb/xcb.h>

namespace {

// Owns a malloc'd xcb reply or event and frees it when the scope ends; a null pointer (a failed
// reply) is fine to free.
template <class T> struct Freed
{
    T* p;
    explicit Freed(T* pointer)
        : p(pointer)
    {
    }
    ~Freed() { std::free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

} // namespace

CX11Selection::CX11Selection(const std::string& selection)
{
    // A null display name means DISPLAY. xcb_connect returns a connection object even on failure,
    // and that object still has to be disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The window lives on the first screen's root and listens only for property changes, which the
    // INCR pieces need; SelectionNotify arrives without any mask.
    m_window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    m_selection = Atom(selection);
    // The holder writes into this property, whose name includes the selection's, so readers of
    // different selections use different properties.
    m_property = Atom("QUINDEL_NEMI_" + selection);
    m_incr = Atom("INCR");
}

CX11Selection::~CX11Selection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

uint32_t CX11Selection::Atom(const std::string& name)
{
    if (!m_connection)
        return 0;
    Freed reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : 0;
}

void* CX11Selection::NextEvent(uint8_t kind, Clock::time_point deadline)
{
    for (;;) {
        // Events of other kinds are freed and dropped. The 0x7F mask clears the bit that marks an
        // event sent by another client, as a holder's SelectionNotify is.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7F) == kind)
                return event;
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection))
            return nullptr;
        // The cast truncates, so less than a millisecond left ends the wait; the +1 keeps poll
        // from waking just short of the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return nullptr;
        pollfd wait { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
        ::poll(&wait, 1, int(left.count()) + 1);
    }
}

CX11Selection::Answer CX11Selection::Ask(uint32_t target, Clock::time_point deadline, uint32_t time)
{
    // A round trip to the server only, not to the holder, so it cannot stall on a silent holder.
    Freed owner(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return Answer::NoHolder;
    // Deleting the property first keeps bytes left from an earlier question from being read as
    // this answer.
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_convert_selection(m_connection, m_window, m_selection, target, m_property, time);
    xcb_flush(m_connection);
    for (;;) {
        Freed notify(static_cast<xcb_selection_notify_event_t*>(NextEvent(XCB_SELECTION_NOTIFY, deadline)));
        if (!notify)
            return Answer::Silent;
        // An answer to an earlier question that was given up on is not this one's.
        if (notify->requestor != m_window || notify->selection != m_selection || notify->target != target)
            continue;
        // A property of NONE is the holder's refusal.
        return notify->property == XCB_NONE ? Answer::Refused : Answer::Given;
    }
}

CX11Selection::Answer CX11Selection::ReadProperty(
    std::vector<uint8_t>& bytes, size_t maxBytes, uint32_t& type, bool remove)
{
    // The server answers this itself, at once.
    const uint32_t words = uint32_t(std::min<size_t>(maxBytes / 4 + 1, 0x3FFFFFFF));
    Freed reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, remove, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
        nullptr));
    if (!reply)
        return Answer::Refused;
    type = reply->type;
    const int length = xcb_get_property_value_length(reply.p);
    // Refused when more is left on the server, or when this piece would take the total past
    // maxBytes; the min keeps the subtraction from wrapping. Example: maxBytes 100, 80 already
    // held, a 30-byte piece exceeds the 20 left.
    if (reply->bytes_after > 0 || length < 0 || size_t(length) > maxBytes - std::min(maxBytes, bytes.size()))
        return Answer::Refused;
    const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply.p));
    bytes.insert(bytes.end(), value, value + length);
    return Answer::Given;
}

CX11Selection::Answer CX11Selection::ReadIncrementally(
    std::vector<uint8_t>& bytes, size_t maxBytes, Clock::time_point deadline)
{
    // The holder sends its data in pieces, each once the last was taken (the property deleted);
    // an empty piece ends it.
    for (;;) {
        Freed changed(static_cast<xcb_property_notify_event_t*>(NextEvent(XCB_PROPERTY_NOTIFY, deadline)));
        if (!changed)
            return Answer::Silent;
        // Only a new value on this property counts; deletions, such as those ReadProperty makes,
        // are skipped.
        if (changed->window != m_window || changed->atom != m_property
            || changed->state != XCB_PROPERTY_NEW_VALUE)
            continue;
        const size_t before = bytes.size();
        uint32_t type = 0;
        // Reading with remove deletes the property, which asks the holder for the next piece; the
        // flush sends that at once.
        if (ReadProperty(bytes, maxBytes, type, true) != Answer::Given)
            return Answer::Refused;
        xcb_flush(m_connection);
        // An empty piece ends the transfer.
        if (bytes.size() == before)
            return Answer::Given;
    }
}

CX11Selection::Answer CX11Selection::Targets(std::vector<std::string>& names, Clock::time_point deadline)
{
    names.clear();
    if (!m_connection)
        return Answer::NoHolder;
    const uint32_t targets = Atom("TARGETS");
    const Answer asked = Ask(targets, deadline, XCB_CURRENT_TIME);
    if (asked != Answer::Given)
        return asked;
    std::vector<uint8_t> list;
    uint32_t type = 0;
    // Some holders give the list the type of the question rather than ATOM.
    if (ReadProperty(list, 64 << 10, type, true) != Answer::Given
        || (type != XCB_ATOM_ATOM && type != targets))
        return Answer::Refused;
    std::vector<xcb_get_atom_name_cookie_t> asks;
    // Each entry is a 4-byte atom; a trailing partial entry is ignored.
    for (size_t at = 0; at + 4 <= list.size(); at += 4) {
        uint32_t atom = 0;
        std::memcpy(&atom, &list[at], 4);
        // Every name request goes out before any reply is read, so the names cost about one round
        // trip; unresolved atoms are skipped.
        asks.push_back(xcb_get_atom_name(m_connection, atom));
    }
    for (const xcb_get_atom_name_cookie_t& ask : asks) {
        Freed name(xcb_get_atom_name_reply(m_connection, ask, nullptr));
        if (name)
            names.emplace_back(xcb_get_atom_name_name(name.p), size_t(xcb_get_atom_name_name_length(name.p)));
    }
    return Answer::Given;
}

CX11Selection::Answer CX11Selection::Data(const std::string& target, std::vector<uint8_t>& bytes, size_t maxBytes,
    Clock::time_point deadline, uint32_t time)
{
    bytes.clear();
    if (!m_connection)
        return Answer::NoHolder;
    const Answer asked = Ask(Atom(target), deadline, time);
    if (asked != Answer::Given)
        return asked;
    uint32_t type = 0;
    // Deleting the property tells a holder that sends in pieces to send the first.
    if (ReadProperty(bytes, maxBytes, type, true) != Answer::Given)
        return Answer::Refused;
    xcb_flush(m_connection);
    // Any type but INCR means the data came whole. With INCR, the bytes read were only a size hint
    // and are dropped before the pieces arrive.
    if (type != m_incr)
        return Answer::Given;
    bytes.clear();
    return ReadIncrementally(bytes, maxBytes, deadline);
}

CX11Selection::Answer CX11Selection::Text(
    std::string& utf8, Clock::time_point deadline, uint32_t time, const std::vector<std::string>* offered)
{
    utf8.clear();
    for (const char* target : kTextTargets) {
        // Forms missing from the offered list are never asked for.
        if (offered && std::find(offered->begin(), offered->end(), target) == offered->end())
            continue;
        std::vector<uint8_t> bytes;
        const Answer answer = Data(target, bytes, kMaxTextBytes, deadline, time);
        // A holder that refuses one form may give the next.
        if (answer == Answer::Refused)
            continue;
        // Silent or NoHolder ends the loop, since a later form would wait on the same deadline or
        // the same absent owner.
        if (answer != Answer::Given)
            return answer;
        // Forms other than STRING are kept as UTF-8. STRING is Latin-1, so each byte of 0x80 or
        // more becomes two UTF-8 bytes; 0xE9 becomes 0xC3 0xA9.
        if (std::string_view(target) != "STRING") {
            utf8.assign(bytes.begin(), bytes.end());
            return answer;
        }
        for (const uint8_t byte : bytes) {
            if (byte < 0x80) {
                utf8 += char(byte);
            } else {
                utf8 += char(0xC0 | (byte >> 6));
                utf8 += char(0x80 | (byte & 0x3F));
            }
        }
        return answer;
    }
    // Given with empty text when every form was refused or none was offered.
    return Answer::Given;
}
