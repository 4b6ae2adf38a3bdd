#pragma once

// Private to the text functions and the font cache.

typedef struct _PangoContext PangoContext;

namespace vela::text {

// The calling thread's Pango context. Pango objects are not shared between
// threads, so each thread that lays out text keeps its own font map and
// context; they are rebuilt after FontsChanged() so that fonts added since
// are found.
PangoContext* ThreadContext();

// Tells every thread's text context that the set of fonts changed.
void FontsChanged();

}  // namespace vela::text
