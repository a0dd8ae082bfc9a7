/* A drag and drop source for the program tests: drags files onto a window with the XDND protocol
 * (freedesktop.org's XDND, version 5) without a mouse. It takes the XdndSelection, enters the target
 * window offering text/uri-list and, as file managers do, the same list as text/plain, moves to a point of the screen, waits for the target's status,
 * drops, and then answers the target's questions with the files' addresses until the target says
 * it has finished. With --hang it takes the selection and drops, and then never answers. With
 * --text it drags the text given (as text/plain;charset=utf-8 and text/plain) in place of files.
 *
 *   qn_xdnd_source [--hang] [--text] WINDOW X Y URI...|TEXT
 *
 * Prints "accepted" once the target takes the drag, "dropped" after the drop, "finished" when the
 * target says it is done; exits 1 if the target refuses the drag or does not answer in time. */

#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

static xcb_connection_t* connection;
static xcb_window_t source;

static xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    free(reply);
    return result;
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The next event, or NULL once seconds have passed (never, for a negative wait). */
static xcb_generic_event_t* next_event(double seconds)
{
    const double end = now() + seconds;
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event)
            return event;
        if (xcb_connection_has_error(connection)) {
            fprintf(stderr, "xdnd_source: the X connection broke\n");
            exit(2);
        }
        const double left = end - now();
        if (seconds >= 0 && left <= 0)
            return NULL;
        struct pollfd wait = { xcb_get_file_descriptor(connection), POLLIN, 0 };
        poll(&wait, 1, seconds >= 0 ? (int)(left * 1000) + 1 : -1);
    }
}

static void send_message(xcb_window_t target, xcb_atom_t type, const uint32_t data[5])
{
    xcb_client_message_event_t message;
    memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = type;
    memcpy(message.data.data32, data, 5 * sizeof(uint32_t));
    xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, (const char*)&message);
    xcb_flush(connection);
}

/* A time stamp of the server: that of a change of a property of the source's own. */
static xcb_timestamp_t server_time(void)
{
    const char name[] = "xdnd source";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, source, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
        sizeof name - 1, name);
    xcb_flush(connection);
    for (;;) {
        xcb_generic_event_t* event = next_event(10);
        if (!event) {
            fprintf(stderr, "xdnd_source: no time stamp from the server\n");
            exit(2);
        }
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const xcb_timestamp_t time = ((xcb_property_notify_event_t*)event)->time;
            free(event);
            return time;
        }
        free(event);
    }
}

int main(int argc, char** argv)
{
    int hang = 0, text_only = 0, first = 1;
    for (; first < argc && strncmp(argv[first], "--", 2) == 0; ++first) {
        if (strcmp(argv[first], "--hang") == 0)
            hang = 1;
        else if (strcmp(argv[first], "--text") == 0)
            text_only = 1;
    }
    if (argc < first + 4) {
        fprintf(stderr, "usage: %s [--hang] [--text] WINDOW X Y URI...|TEXT\n", argv[0]);
        return 2;
    }
    const xcb_window_t target = (xcb_window_t)strtoul(argv[first], NULL, 0);
    const uint32_t x = (uint32_t)atoi(argv[first + 1]), y = (uint32_t)atoi(argv[first + 2]);
    /* The list's format: one address a line, each line ended by CR LF; text as it is given. */
    size_t size = 0;
    for (int i = first + 3; i < argc; ++i)
        size += strlen(argv[i]) + 2;
    char* list = malloc(size + 1);
    list[0] = '\0';
    for (int i = first + 3; i < argc; ++i) {
        strcat(list, argv[i]);
        if (!text_only)
            strcat(list, "\r\n");
    }

    connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "xdnd_source: no X server\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    source = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);

    const xcb_atom_t aware = atom("XdndAware"), enter = atom("XdndEnter"), position = atom("XdndPosition"),
                     status = atom("XdndStatus"), drop = atom("XdndDrop"), finished = atom("XdndFinished"),
                     selection = atom("XdndSelection"), copy = atom("XdndActionCopy"),
                     uri_list = atom("text/uri-list"), text = atom("text/plain"), targets = atom("TARGETS"),
                     utf8_text = atom("text/plain;charset=utf-8");
    /* What the drag offers, first the form it prefers. */
    const xcb_atom_t first_type = text_only ? utf8_text : uri_list;

    /* The version both sides speak: the target's, at most 5. */
    xcb_get_property_reply_t* aware_reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, target, aware, XCB_ATOM_ATOM, 0, 1), NULL);
    if (!aware_reply || xcb_get_property_value_length(aware_reply) < 4) {
        fprintf(stderr, "xdnd_source: the window takes no drops\n");
        return 1;
    }
    uint32_t version = *(uint32_t*)xcb_get_property_value(aware_reply);
    free(aware_reply);
    if (version > 5)
        version = 5;

    const xcb_timestamp_t time = server_time();
    xcb_set_selection_owner(connection, source, selection, time);
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), NULL);
    if (!owner || owner->owner != source) {
        fprintf(stderr, "xdnd_source: the selection was not taken\n");
        return 2;
    }
    free(owner);

    const uint32_t enter_data[5] = { source, version << 24, first_type, text, XCB_NONE };
    send_message(target, enter, enter_data);
    const uint32_t position_data[5] = { source, 0, (x << 16) | (y & 0xFFFF), time, copy };
    send_message(target, position, position_data);

    int accepted = -1;
    while (accepted < 0) {
        xcb_generic_event_t* event = next_event(30);
        if (!event) {
            fprintf(stderr, "xdnd_source: the window did not answer the drag\n");
            return 1;
        }
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const xcb_client_message_event_t* message = (const xcb_client_message_event_t*)event;
            if (message->type == status && message->data.data32[0] == target)
                accepted = (int)(message->data.data32[1] & 1);
        }
        free(event);
    }
    if (!accepted) {
        const uint32_t leave_data[5] = { source, 0, 0, 0, 0 };
        send_message(target, atom("XdndLeave"), leave_data);
        fprintf(stderr, "xdnd_source: the window refused the drag\n");
        return 1;
    }
    printf("accepted\n");
    const uint32_t drop_data[5] = { source, 0, time, 0, 0 };
    send_message(target, drop, drop_data);
    printf("dropped\n");
    fflush(stdout);

    for (;;) {
        xcb_generic_event_t* event = next_event(-1);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_CLIENT_MESSAGE && ((xcb_client_message_event_t*)event)->type == finished) {
            printf("finished\n");
            fflush(stdout);
            free(event);
            if (!hang)
                break;
            continue;
        }
        if (kind == XCB_SELECTION_REQUEST && !hang) {
            const xcb_selection_request_event_t* request = (const xcb_selection_request_event_t*)event;
            xcb_selection_notify_event_t notify;
            memset(&notify, 0, sizeof notify);
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = XCB_NONE;
            const xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
            if (request->selection == selection && (request->target == first_type || request->target == text)) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                    (uint32_t)strlen(list), list);
                notify.property = property;
            } else if (request->selection == selection && request->target == targets) {
                const xcb_atom_t offered[3] = { targets, first_type, text };
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM,
                    32, 3, offered);
                notify.property = property;
            }
            xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, (const char*)&notify);
            xcb_flush(connection);
        }
        free(event);
    }
    free(list);
    xcb_disconnect(connection);
    return 0;
}
