#pragma once

// A first word with the desktop's session bus before the toolkit connects to it: the bus
// library waits for a bus's answers for about half a minute, on the window's thread too (the
// accessibility bridge connects as the first control gets its text). A bus that does not answer
// the greeting within kSessionBusWait, or once it let the client in, the first call every client
// makes (Hello) within kSessionBusWait more, is one the program goes on without.

#include <chrono>
#include <string>

constexpr std::chrono::milliseconds kSessionBusWait { 2000 };

enum class BusAnswer {
    Answers, // it spoke
    Silent, // it took the connection, or let it wait, and said nothing for all of the wait
    HelloUnanswered, // it let the client in, and then did not answer its first call (Hello)
    NotThere, // nothing listens at the address: the bus library fails at once too
    NotProbed, // an address of a kind the probe does not speak (the bus library's own)
};

// Greets the first bus of a D-Bus address list ("unix:path=...", "unix:abstract=..." or
// "tcp:host=...,port=..." with a numeric host or localhost).
BusAnswer ProbeSessionBus(const std::string& addresses, std::chrono::milliseconds wait = kSessionBusWait);
