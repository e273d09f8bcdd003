#pragma once

// Between the web platform's parts and the page that runs the program: the
// page tells the break and a resize through these, exported to it.
namespace platform::web {

// Set by the page's break (Ctrl-C) and resize; both wake a wait for keys.
void NoteBreak() noexcept;
void NoteResize() noexcept;

}  // namespace platform::web
