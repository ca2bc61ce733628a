#pragma once
// The text of a GTK text box without GTK's own cap: GtkEntryBuffer stops at
// 65,535 bytes and cuts whatever is longer, so a longer stored text would be
// shown and saved back shortened. This buffer holds any length.

#include <gtk/gtk.h>

namespace vintrel::linux_backend {

// A new, empty buffer (a full reference) for gtk_entry_new_with_buffer.
GtkEntryBuffer* NewUnboundedEntryBuffer();

}  // namespace vintrel::linux_backend
